#include "specification/specificationwindow.h"

#include "catalogue/cataloguegrid.h"
#include "common/errorguard.h"
#include "common/fieldhint.h"
#include "common/numbers.h"
#include "common/usererror.h"
#include "common/numberkeyfilter.h"
#include "specification/linedialog.h"
#include "specification/pricing.h"
#include "specification/reportlinesmodel.h"
#include "specification/specificationgrid.h"

#include "ui_specificationwindow.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>

// Resources of a static library are registered by hand, outside any namespace.
static void initSpecificationResource()
{
    Q_INIT_RESOURCE(specification);
}

namespace kvartson {

SpecificationWindow::SpecificationWindow(const QSqlDatabase &db, LineNumbering numbering, QWidget *parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::Tf_report>()),
      m_lines(db),
      m_numbering(std::move(numbering))
{
    m_ui->setupUi(this);
    m_model = new ReportLinesModel(this);
    SpecificationGrid *lineGrid = m_ui->DBGridEh1;
    lineGrid->setLinesModel(m_model);
    lineGrid->addFooterTo(m_ui->reportLayout);

    initSpecificationResource();
    QToolButton *print = m_ui->SpeedButton1;
    print->setIcon(QIcon(QStringLiteral(":/specification/pictures/print.svg")));
    connect(print, &QToolButton::clicked, this, [this] {
        // The tool buttons take no focus: a discount typed without Enter is
        // put in force before the document shows the lines.
        guarded(this, [this] { onDiscountEdited(); });
        emit printRequested();
    });

    QLineEdit *discount = m_ui->Edit1;
    NumberKeyFilter::install(discount, NumberKeyFilter::Accept::AnyText);
    FieldHint::setUp(m_ui->discountHint);
    // Read when editing ends, not per keystroke: "1" on the way to "15"
    // reprices nothing, and a half-typed text raises no box.
    connect(discount, &QLineEdit::editingFinished, this, [this] { guarded(this, [this] { onDiscountEdited(); }); });
    connect(m_ui->SpeedButton2, &QToolButton::clicked, this, [this] { guarded(this, [this] { onAddLine(); }); });
    connect(m_ui->SpeedButton3, &QToolButton::clicked, this, [this] { guarded(this, [this] { onEditLine(); }); });

    m_find = new GridFindDialog(lineGrid, this);
    auto *find = new QAction(QStringLiteral("Найти"), this);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, &SpecificationWindow::showFindDialog);
    lineGrid->addAction(find);
    auto *next = new QAction(QStringLiteral("Найти далее"), this);
    next->setShortcut(QKeySequence::FindNext);
    next->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QAction::triggered, this, &SpecificationWindow::findNext);
    lineGrid->addAction(next);
}

SpecificationWindow::~SpecificationWindow() = default;

void SpecificationWindow::setLineDialog(std::function<LineDialog *()> dialog)
{
    m_lineDialog = std::move(dialog);
}

SpecificationGrid *SpecificationWindow::grid() const { return m_ui->DBGridEh1; }
QLineEdit *SpecificationWindow::discountField() const { return m_ui->Edit1; }
QToolButton *SpecificationWindow::printButton() const { return m_ui->SpeedButton1; }

void SpecificationWindow::showLines()
{
    guarded(this, [this] {
        m_shownAreStored = false;
        QList<ReportLine> lines = m_lines.all();
        // Built lines come at list prices: they take the discount the field shows.
        if (m_discount != 0.0)
            lines = Pricing::applyDiscount(m_lines, m_discount, &lines);
        showStored(lines);
        moveToLastLine();
    });
    showDiscount();
    setWindowModality(Qt::ApplicationModal);
    show();
    m_ui->DBGridEh1->setFocus();
}

double SpecificationWindow::discountOf(const QString &text)
{
    return Pricing::discountOf(text);
}

void SpecificationWindow::setDiscount(double percent)
{
    m_discount = percent;
    showDiscount();
}

void SpecificationWindow::showDiscount()
{
    // Only a different number changes the text: "7,50" typed stays as typed.
    bool same = false;
    try {
        same = discountOf(m_ui->Edit1->text()) == m_discount;
    } catch (const UserError &) {
    }
    if (!same)
        m_ui->Edit1->setText(Numbers::show(m_discount));
    FieldHint::show(m_ui->discountHint, QString());
}

void SpecificationWindow::reload()
{
    m_shownAreStored = false;
    showStored(m_lines.all());
}

void SpecificationWindow::showStored(const QList<ReportLine> &lines)
{
    const QModelIndex current = m_ui->DBGridEh1->currentIndex();
    m_model->setLines(lines);
    m_shownAreStored = true;
    if (current.isValid() && current.row() < m_model->rowCount())
        m_ui->DBGridEh1->setCurrentIndex(m_model->index(current.row(), current.column()));
}

void SpecificationWindow::moveToLastLine()
{
    if (m_model->rowCount() == 0)
        return;
    const QModelIndex current = m_ui->DBGridEh1->currentIndex();
    const QModelIndex last = m_model->index(m_model->rowCount() - 1, current.isValid() ? current.column() : 0);
    m_ui->DBGridEh1->setCurrentIndex(last);
    m_ui->DBGridEh1->scrollTo(last);
}

void SpecificationWindow::onDiscountEdited()
{
    double percent = 0.0;
    try {
        percent = discountOf(m_ui->Edit1->text());
    } catch (const UserError &error) {
        FieldHint::show(m_ui->discountHint, QStringLiteral("%1. Действует скидка %2 %")
                                                 .arg(error.message(), Numbers::show(m_discount)));
        return;
    }
    FieldHint::show(m_ui->discountHint, QString());
    if (percent == m_discount)
        return;
    // The lines come back as stored, and the grid redraws once, not line by
    // line. Where the lines are the connection's own, the ones shown are
    // what is stored and are not read again first.
    const QList<ReportLine> shown = m_model->lines();
    const QList<ReportLine> stored = Pricing::applyDiscount(m_lines, percent, m_shownAreStored ? &shown : nullptr);
    m_discount = percent;
    showStored(stored);
}

void SpecificationWindow::hideEvent(QHideEvent *event)
{
    // Closed with a discount typed but not entered: it is what the field shows.
    guarded(this, [this] { onDiscountEdited(); });
    QDialog::hideEvent(event);
}

void SpecificationWindow::onAddLine()
{
    LineDialog *dialog = m_lineDialog ? m_lineDialog() : nullptr;
    if (!dialog)
        return;
    onDiscountEdited();
    ReportLine line; // one piece at no price until the user fills it in
    line.n = m_numbering.next();
    line.handmade = true;
    dialog->start(line, [this](const ReportLine &filled) {
        m_shownAreStored = false;
        m_lines.append(Pricing::discounted(filled, m_discount));
        // Only a line that is really added takes its number.
        m_numbering.setNext(m_numbering.next() + 1);
        reload();
        moveToLastLine();
    });
}

void SpecificationWindow::onEditLine()
{
    const QModelIndex current = m_ui->DBGridEh1->currentIndex();
    LineDialog *dialog = m_lineDialog && current.isValid() ? m_lineDialog() : nullptr;
    if (!dialog)
        return;
    onDiscountEdited();
    const ReportLine line = m_model->lines().at(current.row());
    dialog->start(line, [this](const ReportLine &filled) {
        m_shownAreStored = false;
        m_lines.update(Pricing::discounted(filled, m_discount));
        reload();
        moveToLastLine();
    });
}

void SpecificationWindow::showFindDialog()
{
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
    m_find->textField()->selectAll();
    m_find->textField()->setFocus();
}

void SpecificationWindow::findNext()
{
    if (m_find->textField()->text().isEmpty())
        showFindDialog();
    else
        m_find->findNext();
}

} // namespace kvartson
