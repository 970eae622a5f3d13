#pragma once

#include "catalogue/cataloguelocation.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class Tf_firststart;
}

namespace kvartson {

// f_firststart: the first start from the desktop menu asks how the user's
// working directory is to be set up, from the demo or for a team's catalogue
// server, and does it on "ОК" (see desktopstart). A fault keeps the dialog
// open with what was typed, so the user can mend it; a server that cannot be
// reached may still be kept, since it may only be down for the moment.
// Cancelling leaves the folder as it was and the program ends.
class FirstStartDialog : public QDialog
{
    Q_OBJECT

public:
    FirstStartDialog(const QString &workingDirectory, const QString &demoDirectory, QWidget *parent = nullptr);
    ~FirstStartDialog() override;

    // The server as the fields name it.
    CatalogueLocation server() const;

    void accept() override;

private:
    bool setUp();

    std::unique_ptr<Ui::Tf_firststart> m_ui;
    QString m_workingDirectory;
    QString m_demoDirectory;
};

} // namespace kvartson
