#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

namespace kvartson {
class CatalogueEditor;
}

namespace kvartson::test {

class ModalSteps;
class ProgramFixture;

// What the catalogue editor's password box looked like when it was answered.
struct PasswordBoxSeen
{
    bool seen = false;
    QString caption;
    QString prompt;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    int maxLength = 0;
    QString shownText;
    QString okText;
    QString cancelText;
    bool okIsDefault = false;
};

// Answers the password box as a user does: types into its field and presses
// a key; records what the box showed.
[[nodiscard]] ModalSteps typePassword(const QString &password, Qt::Key key, PasswordBoxSeen &seen);

// Chooses an entry of the "Данные" menu, answers the password box and, once
// the editor is on screen, runs the steps and closes the editor as a user
// would.
PasswordBoxSeen chooseEntry(const ProgramFixture &fixture, const QString &action, const QString &password,
                            const std::function<void(CatalogueEditor *)> &whileOpen = {},
                            Qt::Key key = Qt::Key_Return);

} // namespace kvartson::test
