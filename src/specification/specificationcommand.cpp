/*
 * Runs a specification build inside guarded and opens the window only when it completes; an opened
 * file's quote is fed to the next successful build and then dropped. m_openedQuote and
 * m_linesBelong together decide what quote() reports: the file's quote while it waits, otherwise
 * the window's discount plus the stored hand-made lines when they belong to this configuration.
 */
#include "specification/specificationcommand.h"

#include "catalogue/catalogue.h"
#include "catalogue/reportlines.h"
#include "common/errorguard.h"
#include "specification/specificationbuilder.h"

#include <QMessageBox>

namespace kvartson {

SpecificationCommand::SpecificationCommand(Catalogue *catalogue, SpecificationWindowSource window,
                                           LineNumbering numbering, QWidget *parentWindow)
    : QObject(parentWindow),
      m_catalogue(catalogue),
      m_window(std::move(window)),
      m_numbering(std::move(numbering)),
      m_parentWindow(parentWindow)
{
    setObjectName(QStringLiteral("specificationCommand"));
}

bool SpecificationCommand::run(const Configuration &configuration)
{
    SpecificationBuild build;
    const bool built = guarded(m_parentWindow, [&] {
        build = SpecificationBuilder(m_catalogue->database())
                    .build(configuration, m_openedQuote ? &*m_openedQuote : nullptr);
        if (!build.gaugeFilter.isEmpty()) {
            m_catalogue->dataset(QStringLiteral("manometr"))->setFilter(build.gaugeFilter);
            emit gaugesRefiltered(build.gaugeKept);
        }
        if (!build.adapterFilter.isEmpty())
            m_catalogue->dataset(QStringLiteral("adapter"))->setFilter(build.adapterFilter);
        // Numbering continues after the built lines: 12 lines make the next number 13.
        m_numbering.setNext(build.nextLineNumber());
    });
    if (!built)
        return false;
    SpecificationWindow *window = m_window.make();
    // Later builds work as before the opening: the discount in force stays.
    if (m_openedQuote)
        window->setDiscount(m_openedQuote->discount);
    // Dropped after use so a later build does not append its lines again.
    m_openedQuote.reset();
    m_linesBelong = true;
    const QString leftOut = build.leftOutMessage();
    if (!leftOut.isEmpty())
        QMessageBox::information(m_parentWindow, QStringLiteral("Кварцон"), leftOut);
    window->showLines();
    return true;
}

Quote SpecificationCommand::quote() const
{
    if (m_openedQuote)
        return *m_openedQuote;
    Quote current;
    // A window not made yet has never had a discount put in force: it
    // would open with none.
    const SpecificationWindow *window = m_window.made();
    current.discount = window ? window->discount() : 0.0;
    // Lines from a build made before a file was opened are not this configuration's, so they add
    // nothing.
    if (m_linesBelong) {
        for (const ReportLine &line : ReportLines(m_catalogue->database()).all()) {
            if (line.handmade)
                current.lines.append({line.description, line.code, line.kol, line.cenap});
        }
    }
    return current;
}

void SpecificationCommand::setOpenedQuote(const std::optional<Quote> &quote)
{
    m_openedQuote = quote;
    m_linesBelong = false;
}

} // namespace kvartson
