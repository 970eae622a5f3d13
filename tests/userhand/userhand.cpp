// A user's hand inside a started program, for the tests that start the built
// kvartson as a user does (double-clicking it) and need to see and answer its
// windows. Qt loads it as a generic plugin when the program's environment names
// it (QT_PLUGIN_PATH=<its folder>, QT_QPA_GENERIC_PLUGINS=kvartsonuserhand).
// It prints to standard output, one line each:
//   box<TAB><caption><TAB><text>     a message box opened; it is answered with
//                                    the button KVARTSON_HAND_ANSWER names
//                                    (Ok, Yes, No, Cancel), else its default one
//   window<TAB><caption>             the main window is on screen; with
//                                    KVARTSON_HAND_QUIT=1 the program then ends
//   folder<TAB><path>                with KVARTSON_HAND_PAGE=1, after the
//   motor<TAB><text>                 window: the working directory and the
//                                    motor list's whole text (its tooltip)
//   dialog<TAB>f_firststart          the first start's question; the choice
//                                    KVARTSON_HAND_CHOICE names (an objectName)
//                                    is clicked, then "ОК"
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class UserHand : public QObject
{
public:
    UserHand()
    {
        connect(&m_timer, &QTimer::timeout, this, &UserHand::look);
        m_timer.start(50);
    }

private:
    void look()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(window)) {
                answer(box);
                return;
            }
            if (window->objectName() == QLatin1String("f_firststart") && !m_firstStartSeen) {
                m_firstStartSeen = true;
                say(QStringLiteral("dialog\tf_firststart"));
                choose(window);
                return;
            }
            if (window->objectName() == QLatin1String("f_main") && !m_mainSeen) {
                m_mainSeen = true;
                say(QStringLiteral("window\t") + window->windowTitle());
                if (qEnvironmentVariable("KVARTSON_HAND_PAGE") == QLatin1String("1")) {
                    say(QStringLiteral("folder\t") + QDir::currentPath());
                    if (auto *motor = window->findChild<QWidget *>(QStringLiteral("DBLookupComboboxEh2")))
                        say(QStringLiteral("motor\t") + motor->toolTip());
                }
                if (qEnvironmentVariable("KVARTSON_HAND_QUIT") == QLatin1String("1"))
                    QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
            }
        }
    }

    void choose(QWidget *window)
    {
        auto *choice = window->findChild<QAbstractButton *>(qEnvironmentVariable("KVARTSON_HAND_CHOICE"));
        auto *buttons = window->findChild<QDialogButtonBox *>();
        if (!choice || !buttons)
            return;
        choice->click();
        const QPointer<QAbstractButton> ok(buttons->button(QDialogButtonBox::Ok));
        QTimer::singleShot(0, window, [ok] {
            if (ok)
                ok->click();
        });
    }

    void answer(QMessageBox *box)
    {
        say(QStringLiteral("box\t%1\t%2").arg(box->windowTitle(), box->text()));
        const QString wanted = qEnvironmentVariable("KVARTSON_HAND_ANSWER");
        QAbstractButton *button = box->defaultButton();
        const struct { const char *name; QMessageBox::StandardButton button; } answers[] = {
            {"Ok", QMessageBox::Ok}, {"Yes", QMessageBox::Yes}, {"No", QMessageBox::No}, {"Cancel", QMessageBox::Cancel},
        };
        for (const auto &answer : answers)
            if (wanted == QLatin1String(answer.name) && box->button(answer.button))
                button = box->button(answer.button);
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().constFirst();
        // Answered once the box runs its own event loop, as a click comes.
        const QPointer<QAbstractButton> guard(button);
        QTimer::singleShot(0, box, [guard] {
            if (guard)
                guard->click();
        });
    }

    QTimer m_timer;
    bool m_mainSeen = false;
    bool m_firstStartSeen = false;
};

} // namespace

class UserHandPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "userhand.json")

public:
    QObject *create(const QString &, const QString &) override { return new UserHand; }
};

#include "userhand.moc"
