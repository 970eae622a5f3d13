#pragma once

#include <QObject>

class QLineEdit;

namespace kvartson {

// What a user may type into a numeric field: a typed full stop becomes the
// locale's decimal separator, and in a field for whole or real numbers every
// character that cannot belong to such a number is dropped. Editing and
// navigation keys pass unchanged.
class NumberKeyFilter : public QObject
{
    Q_OBJECT

public:
    enum class Accept { AnyText, WholeNumber, RealNumber };

    // Installs a filter on the field, owned by it.
    static void install(QLineEdit *field, Accept accept);

    NumberKeyFilter(Accept accept, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool accepts(QChar typed) const;

    Accept m_accept;
};

} // namespace kvartson
