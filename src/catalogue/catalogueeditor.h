#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class Tf_edit;
}

namespace kvartson {

class CatalogueGrid;
class EditorTableModel;
class Catalogue;
class GridFindDialog;

// The catalogue table editor f_edit and the password-protected way into it:
// each entry of the main menu's "Данные" (found among the main window's
// actions) asks for the catalogue password and then edits its table here,
// through the catalogue's dataset `edit`, which is open exactly while the
// editor is on screen. The editor is made when an entry is first chosen.
class CatalogueEditor : public QDialog
{
    Q_OBJECT

public:
    struct MenuEntry
    {
        const char *action;
        const char *table;
    };
    // The entries of "Данные" in menu order, with the table each one edits.
    static const QList<MenuEntry> &menuEntries();
    // Enables the entries of "Данные" and joins each to the access sequence
    // of the editor that editor() gives (made at the first entry chosen).
    static void joinMenu(QWidget *mainWindow, const std::function<CatalogueEditor *()> &editor);

    CatalogueEditor(QWidget *mainWindow, Catalogue *catalogue, const QString &password);
    ~CatalogueEditor() override;

    // The access sequence of one menu entry: the password, then the editor.
    void requestAccess(const QString &table);
    // Opens the table in the editor and returns when the editor is closed.
    // Throws CatalogueError when the table cannot be opened.
    void editTable(const QString &table);

    CatalogueGrid *grid() const;
    EditorTableModel *tableModel() const { return m_model; }
    GridFindDialog *findDialog() const { return m_find; }

public slots:
    void done(int result) override;

private:
    // A row still in editing (a cell editor still open included) is stored,
    // discarded or kept as the user answers. False: the window stays.
    bool settlePendingRow();

    void showFindDialog();
    void findNext();
    void setUpColumns();

    std::unique_ptr<Ui::Tf_edit> m_ui;
    QWidget *m_main;
    QPointer<Catalogue> m_catalogue;
    QString m_password;
    EditorTableModel *m_model = nullptr;
    GridFindDialog *m_find = nullptr;
    QByteArray m_headerState;
};

} // namespace kvartson
