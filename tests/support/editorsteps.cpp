#include "support/editorsteps.h"

#include "catalogue/catalogueeditor.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace kvartson::test {

ModalSteps typePassword(const QString &password, Qt::Key key, PasswordBoxSeen &seen)
{
    return onModal<QInputDialog>(
        [password, key, &seen](QInputDialog *box) {
            auto *field = box->findChild<QLineEdit *>(QStringLiteral("PasswordText"));
            if (!field)
                qFatal("password field missing");
            seen.seen = true;
            seen.caption = box->windowTitle();
            for (QLabel *label : box->findChildren<QLabel *>())
                seen.prompt += label->text();
            seen.echo = field->echoMode();
            seen.maxLength = field->maxLength();
            const auto buttons = box->findChild<QDialogButtonBox *>();
            seen.okText = buttons->button(QDialogButtonBox::Ok)->text();
            seen.cancelText = buttons->button(QDialogButtonBox::Cancel)->text();
            seen.okIsDefault = buttons->button(QDialogButtonBox::Ok)->isDefault();
            QTest::keyClicks(field, password);
            seen.shownText = field->displayText();
            QTest::keyClick(field, key);
        },
        {.objectName = QStringLiteral("PasswordBox")});
}

PasswordBoxSeen chooseEntry(const ProgramFixture &fixture, const QString &action, const QString &password,
                            const std::function<void(CatalogueEditor *)> &whileOpen, Qt::Key key)
{
    PasswordBoxSeen seen;
    const auto passwordBox = typePassword(password, key, seen);
    // The steps close the editor as a user does, which may ask first and
    // may leave it open: it is left to them.
    const auto editorSteps = onModal<CatalogueEditor>(
        [&](CatalogueEditor *editor) {
            // Its shortcuts (Ctrl+F) work only once the window is active, which
            // a slow (sanitizer) build reaches some events after showing it.
            (void)QTest::qWaitForWindowActive(editor);
            if (whileOpen)
                whileOpen(editor);
            if (editor->isVisible())
                editor->close();
        },
        {.objectName = QStringLiteral("f_edit"), .closeLeftOpen = false});
    QAction *entry = fixture.find<QAction>(action);
    if (!entry)
        qFatal("no menu entry %s", qPrintable(action));
    entry->trigger();
    return seen;
}

} // namespace kvartson::test
