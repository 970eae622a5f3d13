#include "specification/linedialog.h"

#include "common/errorguard.h"
#include "common/fieldhint.h"
#include "common/quantityfield.h"
#include "common/numberkeyfilter.h"
#include "common/numbers.h"
#include "common/usererror.h"
#include "specification/pricing.h"

#include "ui_linedialog.h"

#include <QLocale>

#include <cmath>

namespace kvartson {

namespace {

// A credit line may be negative; beyond a thousand million euro a price is a
// typing slip, and its sum would no longer show to the cent.
constexpr double priceLimit = 1e9;

QString priceRule()
{
    const QLocale locale;
    return QStringLiteral("Цена — число от %1 до %2")
        .arg(locale.toString(qint64(-priceLimit)), locale.toString(qint64(priceLimit)));
}

} // namespace

std::optional<double> LineDialog::priceOf(const QString &text)
{
    try {
        const double price = Numbers::read(text);
        if (std::isfinite(price) && std::fabs(price) <= priceLimit)
            return price;
    } catch (const UserError &) {
    }
    return std::nullopt;
}

LineDialog::LineDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::Tf_ad>())
{
    m_ui->setupUi(this);
    m_quantity = QuantityField::attach(m_ui->kolEdit, m_ui->quantityHint);
    NumberKeyFilter::install(m_ui->cenaEdit, NumberKeyFilter::Accept::RealNumber);
    FieldHint::setUp(m_ui->priceHint);
    connect(m_quantity, &QuantityField::validityChanged, this, &LineDialog::updateOkButton);
    connect(m_ui->cenaEdit, &QLineEdit::textChanged, this, &LineDialog::checkPrice);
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
    // The list price: what the user changes is the price before discount.
    m_ui->cenaEdit->setText(Numbers::show(line.cenap));
    checkPrice();
    // Long texts start at their beginning.
    m_ui->descriptionEdit->setCursorPosition(0);
    m_ui->codeEdit->setCursorPosition(0);
    m_ui->descriptionEdit->setFocus();
    // Application-modal: the specification window behind it takes no click
    // until the line is done.
    setWindowModality(Qt::ApplicationModal);
    show();
    // Showing selects the description as a Tab would, its cursor at the end,
    // which scrolls a long one to its tail; selected from the end back, it
    // is still replaced by typing and shows its beginning.
    const int length = int(m_ui->descriptionEdit->text().size());
    m_ui->descriptionEdit->setSelection(length, -length);
}

ReportLine LineDialog::filledLine() const
{
    ReportLine line = m_line;
    line.description = m_ui->descriptionEdit->text();
    line.code = m_ui->codeEdit->text();
    const std::optional<int> kol = m_quantity->quantity();
    if (!kol)
        throw UserError(Quantity::rule());
    const std::optional<double> price = priceOf(m_ui->cenaEdit->text());
    if (!price)
        throw UserError(priceRule());
    line.kol = *kol;
    line.cenap = *price;
    line.cena = *price;
    line.summa = Pricing::lineSum(line.kol, line.cena);
    return line;
}

void LineDialog::checkPrice()
{
    FieldHint::show(m_ui->priceHint, priceOf(m_ui->cenaEdit->text()) ? QString() : priceRule());
    updateOkButton();
}

void LineDialog::updateOkButton()
{
    m_ui->okButton->setEnabled(m_quantity->isValid() && priceOf(m_ui->cenaEdit->text()).has_value());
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
