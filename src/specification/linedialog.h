#pragma once

#include "catalogue/reportlines.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class Tf_ad;
}

class QLineEdit;
class QPushButton;

namespace kvartson {

class QuantityField;

// The line dialog f_ad "Добавление спецификации": description, code, quantity
// and list price of one specification line, new or edited. The price typed is
// the list price (cenap): the specification window discounts it like every
// other line. "OK" stays disabled while the quantity is no whole number from
// 1 to 9 999 or the price no number within ±1 000 000 000; the hint beside the
// field says which. "Отмена", Esc and the window frame store nothing.
class LineDialog : public QDialog
{
    Q_OBJECT

public:
    using Store = std::function<void(const ReportLine &)>;

    explicit LineDialog(QWidget *parent = nullptr);
    ~LineDialog() override;

    // Shows the line's values and opens the dialog (modal, returns at once). On "OK" the filled line goes to store; when store throws, the
    // error is shown and the dialog stays open.
    void start(const ReportLine &line, Store store);

    // The line as the fields describe it at its list price: kol from its
    // field, cenap and cena the typed price, summa = kol x cena. Throws
    // UserError for a field that holds no valid value.
    ReportLine filledLine() const;

    // The price a text of the price field means; nothing for a text that is
    // no number or lies beyond ±1 000 000 000.
    static std::optional<double> priceOf(const QString &text);

    QLineEdit *descriptionField() const;
    QLineEdit *codeField() const;
    QLineEdit *quantityField() const;
    QLineEdit *priceField() const;

public slots:
    void accept() override;

private:
    void checkPrice();
    void updateOkButton();

    std::unique_ptr<Ui::Tf_ad> m_ui;
    QuantityField *m_quantity = nullptr;
    ReportLine m_line;
    Store m_store;
};

} // namespace kvartson
