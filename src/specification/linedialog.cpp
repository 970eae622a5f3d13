#include "specification/linedialog.h"

#include "common/errorguard.h"
#include "common/numberkeyfilter.h"
#include "common/numbers.h"
#include "common/usererror.h"
#include "specification/pricing.h"

#include "ui_linedialog.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace kvartson {

namespace {

int wholeNumber(const QString &text)
{
    // Non-numbers get the program's number message; a real that is not whole
    // (pasted "2,5") or too large is no quantity either.
    const double value = Numbers::read(text);
    if (value != std::floor(value) || value < std::numeric_limits<int>::min()
        || value > std::numeric_limits<int>::max())
        throw UserError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(value);
}

} // namespace

LineDialog::LineDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::Tf_ad>())
{
    m_ui->setupUi(this);
    NumberKeyFilter::install(m_ui->kolEdit, NumberKeyFilter::Accept::WholeNumber);
    NumberKeyFilter::install(m_ui->cenaEdit, NumberKeyFilter::Accept::RealNumber);
    connect(m_ui->okButton, &QPushButton::clicked, this, &LineDialog::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &LineDialog::reject);
}

LineDialog::~LineDialog() = default;

QLineEdit *LineDialog::descriptionField() const { return m_ui->descriptionEdit; }
QLineEdit *LineDialog::codeField() const { return m_ui->codeEdit; }
QLineEdit *LineDialog::quantityField() const { return m_ui->kolEdit; }
QLineEdit *LineDialog::priceField() const { return m_ui->cenaEdit; }

void LineDialog::start(const ReportLine &line, Store store)
{
    m_line = line;
    m_store = std::move(store);
    m_ui->descriptionEdit->setText(line.description);
    m_ui->codeEdit->setText(line.code);
    m_ui->kolEdit->setText(QString::number(line.kol));
    m_ui->cenaEdit->setText(Numbers::show(line.cena));
    // Long texts start at their beginning.
    m_ui->descriptionEdit->setCursorPosition(0);
    m_ui->codeEdit->setCursorPosition(0);
    m_ui->descriptionEdit->setFocus();
    // Application-modal: the specification window behind it takes no click
    // until the line is done.
    setWindowModality(Qt::ApplicationModal);
    show();
}

ReportLine LineDialog::filledLine() const
{
    ReportLine line = m_line;
    line.description = m_ui->descriptionEdit->text();
    line.code = m_ui->codeEdit->text();
    line.kol = wholeNumber(m_ui->kolEdit->text());
    const double price = Numbers::read(m_ui->cenaEdit->text());
    // Only a price the user changed is a new list price; an unchanged one
    // keeps the line's list price, so the next discount starts from it and
    // not from an already discounted price.
    if (price != m_line.cena)
        line.cenap = price;
    line.cena = price;
    line.summa = Pricing::lineSum(line.kol, price);
    return line;
}

void LineDialog::accept()
{
    guarded(this, [this] {
        const ReportLine line = filledLine();
        if (m_store)
            m_store(line);
        QDialog::accept();
    });
}

} // namespace kvartson
