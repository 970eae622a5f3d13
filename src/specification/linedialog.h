#pragma once

#include "catalogue/reportlines.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class Tf_ad;
}

class QLineEdit;

namespace kvartson {

// The line dialog f_ad "Добавление спецификации": description, code, quantity
// and price of one specification line, new or edited. "OK" checks every field
// before anything is stored; a bad value is shown and the dialog stays open
// with the line as typed. "Отмена", Esc and the window frame store nothing.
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

    // The line as the fields describe it: kol and cena from their fields,
    // summa = kol x cena; the list price cenap becomes the typed price when the
    // user changed it and stays the line's own otherwise. Throws UserError for
    // a field that is not a number.
    ReportLine filledLine() const;

    QLineEdit *descriptionField() const;
    QLineEdit *codeField() const;
    QLineEdit *quantityField() const;
    QLineEdit *priceField() const;

public slots:
    void accept() override;

private:
    std::unique_ptr<Ui::Tf_ad> m_ui;
    ReportLine m_line;
    Store m_store;
};

} // namespace kvartson
