#include "specification/specificationcommand.h"

#include "catalogue/catalogue.h"
#include "common/errorguard.h"
#include "specification/specificationbuilder.h"

#include <QMessageBox>

namespace kvartson {

SpecificationCommand::SpecificationCommand(Catalogue *catalogue, SpecificationWindow *window,
                                           LineNumbering numbering, QWidget *parentWindow)
    : QObject(parentWindow),
      m_catalogue(catalogue),
      m_window(window),
      m_numbering(std::move(numbering)),
      m_parentWindow(parentWindow)
{
    setObjectName(QStringLiteral("specificationCommand"));
}

bool SpecificationCommand::run(const Configuration &configuration)
{
    SpecificationBuild build;
    const bool built = guarded(m_parentWindow, [&] {
        build = SpecificationBuilder(m_catalogue->database()).build(configuration);
        if (!build.gaugeFilter.isEmpty()) {
            m_catalogue->dataset(QStringLiteral("manometr"))->setFilter(build.gaugeFilter);
            emit gaugesRefiltered(build.gaugeKept);
        }
        if (!build.adapterFilter.isEmpty())
            m_catalogue->dataset(QStringLiteral("adapter"))->setFilter(build.adapterFilter);
        m_numbering.setNext(build.nextLineNumber());
    });
    if (!built)
        return false;
    const QString leftOut = build.leftOutMessage();
    if (!leftOut.isEmpty())
        QMessageBox::information(m_parentWindow, QStringLiteral("Кварцон"), leftOut);
    m_window->showLines();
    return true;
}

} // namespace kvartson
