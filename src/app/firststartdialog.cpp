/*
 * Dialog that asks how the working directory is to be prepared: a copy of the demo or the settings
 * for a catalogue server. The OK button goes through accept, which runs setUp under guarded and
 * closes the dialog only when setUp returns true. An empty host or database, a failed copy, or a
 * refused server check keeps the dialog open with what was typed. The actual work is left to the
 * desktopstart functions.
 */
#include "app/firststartdialog.h"

#include "app/desktopstart.h"
#include "common/errorguard.h"
#include "common/usererror.h"
#include "ui_firststartdialog.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

namespace kvartson {

FirstStartDialog::FirstStartDialog(const QString &workingDirectory, const QString &demoDirectory, QWidget *parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::Tf_firststart>()),
      m_workingDirectory(workingDirectory),
      m_demoDirectory(demoDirectory)
{
    m_ui->setupUi(this);
    m_ui->intro->setText(QStringLiteral("Кварцон хранит каталог, рисунки и шаблон отчета в папке\n%1\n"
                                        "Как ее подготовить?")
                             .arg(QDir::toNativeSeparators(workingDirectory)));
    // sslmode starts at "prefer", and the user name at USER or, when that is unset, LOGNAME.
    m_ui->sslmodeList->addItems(CatalogueLocation::sslModes());
    m_ui->sslmodeList->setCurrentText(QStringLiteral("prefer"));
    m_ui->userEdit->setText(qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME")));
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Подготовить"));
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Выход"));
    // The server fields are usable only while the server choice is checked; a later toggle moves
    // the focus to the host.
    connect(m_ui->serverChoice, &QRadioButton::toggled, m_ui->serverGroup, &QWidget::setEnabled);
    connect(m_ui->serverChoice, &QRadioButton::toggled, this, [this](bool chosen) {
        if (chosen)
            m_ui->hostEdit->setFocus();
    });
    // OK reaches this class's accept override rather than closing the dialog straight away.
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &FirstStartDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &FirstStartDialog::reject);
}

FirstStartDialog::~FirstStartDialog() = default;

CatalogueLocation FirstStartDialog::server() const
{
    CatalogueLocation server;
    // The engine is always PostgreSQL; the text fields are trimmed and sslmode is taken as listed.
    server.engine = CatalogueLocation::Engine::PostgreSQL;
    server.host = m_ui->hostEdit->text().trimmed();
    server.port = m_ui->portEdit->value();
    server.database = m_ui->databaseEdit->text().trimmed();
    server.user = m_ui->userEdit->text().trimmed();
    server.sslmode = m_ui->sslmodeList->currentText();
    return server;
}

void FirstStartDialog::accept()
{
    bool done = false;
    // done stays false when setUp throws, so the dialog stays open.
    guarded(this, [this, &done] { done = setUp(); });
    if (done)
        QDialog::accept();
}

bool FirstStartDialog::setUp()
{
    if (m_ui->demoChoice->isChecked()) {
        desktopstart::copyDemo(m_demoDirectory, m_workingDirectory);
        return true;
    }
    const CatalogueLocation location = server();
    // The host is checked before the database, and the focus goes to the field that is missing.
    if (location.host.isEmpty()) {
        m_ui->hostEdit->setFocus();
        throw UserError(QStringLiteral("Укажите сервер каталога"));
    }
    if (location.database.isEmpty()) {
        m_ui->databaseEdit->setFocus();
        throw UserError(QStringLiteral("Укажите базу данных каталога"));
    }
    QString fault;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The scope guard restores the cursor even if checkServer throws something other than
        // UserError.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            desktopstart::checkServer(location);
        } catch (const UserError &error) {
            // A failed connection is caught rather than thrown on, so the user can still keep the
            // settings; the cursor is already back before the question is shown.
            fault = error.message();
        }
    }
    // "Нет", which is also the default, returns false and keeps the dialog open; a server that
    // answered skips the question.
    if (!fault.isEmpty()
        && QMessageBox::question(this, QStringLiteral("Кварцон"),
                                 QStringLiteral("Не удалось подключиться к каталогу на сервере:\n%1\n\n"
                                                "Сохранить настройку все равно?")
                                     .arg(fault),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return false;
    // The demo is still needed here, for the drawing files.
    desktopstart::setUpForServer(m_demoDirectory, m_workingDirectory, location);
    return true;
}

} // namespace kvartson
