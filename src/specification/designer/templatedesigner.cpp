/*
 * A modal dialog edits a report template through a TemplateDocument, which holds the template and
 * its undo history. A TemplateScene draws the document on the TemplateCanvas, and a property panel
 * edits the selection. Toolbar commands call into the document; its undo stack and path signals
 * drive the undo/redo actions and the window title. The scene's selection and current band drive
 * the property panel and the delete button. The preview tab lays the template out with
 * report::layOut only when that tab is shown. The destructor cuts the scene and document signals
 * before the children are destroyed.
 */
#include "specification/designer/templatedesigner.h"

#include "common/usererror.h"

#include "ui_templatedesigner.h"

#include "common/errorguard.h"
#include "specification/designer/templatecanvas.h"
#include "specification/designer/templateitems.h"
#include "specification/designer/templatepropertypanel.h"
#include "specification/designer/templatescene.h"
#include "specification/report/reportpageview.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>

namespace kvartson::designer {

namespace {

// The fixed zooms offered after the fit-width entry. That entry carries 0.0 as its item data,
// which is why the zoom handler tests for zoom > 0.
constexpr double zoomSteps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0};

// Heights a new band starts with, millimetres.
double newBandHeight(BandKind kind)
{
    // Bands not listed here (page header, data, page footer) start 6 mm high.
    switch (kind) {
    case BandKind::ReportTitle:
        return 20;
    case BandKind::Summary:
        return 12;
    case BandKind::ColumnHeader:
        return 8;
    default:
        return 6;
    }
}

} // namespace

TemplateDesigner::TemplateDesigner(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TemplateDesigner>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The document and the scene are both children of the dialog. The scene is deleted by hand in
    // the destructor, ahead of the document.
    m_document = new TemplateDocument(this);
    m_scene = new TemplateScene(m_document, this);
    ui->canvas->setScene(m_scene);
    ui->propertyPanel->setDocument(m_document);
    // The panel area is as wide as the property panel's preferred width plus a vertical scroll bar
    // and 4 px, so a scroll bar that appears does not cover the panel.
    ui->panelArea->setMinimumWidth(ui->propertyPanel->sizeHint().width()
                                   + ui->panelArea->verticalScrollBar()->sizeHint().width() + 4);
    // On resize the canvas side takes all the extra width, and the panel side keeps its own.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 0);

    m_pageView = new report::ReportPageView;
    m_pageView->setObjectName(QStringLiteral("previewPages"));
    ui->previewArea->setWidget(m_pageView);
    ui->previewArea->setBackgroundRole(QPalette::Dark);
    // The message starts red; updatePreview sets its colour again for each outcome.
    QPalette errorPalette = ui->previewMessage->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xc0, 0x10, 0x10));
    ui->previewMessage->setPalette(errorPalette);

    ui->zoomList->addItem(QStringLiteral("По ширине"), 0.0);
    for (double step : zoomSteps)
        ui->zoomList->addItem(QStringLiteral("%1 %").arg(std::lround(step * 100)), step);
    // The combo box's signal is not connected yet, so choosing the fit-width entry does nothing by
    // itself, and the canvas is put in that mode directly.
    ui->zoomList->setCurrentIndex(0);
    ui->canvas->fitWidth();
    // The label is sized for its longest text so that its width does not jump as the pointer
    // moves.
    ui->pointerLabel->setMinimumWidth(
        ui->pointerLabel->fontMetrics().horizontalAdvance(QStringLiteral("Заголовок страницы: X 999,9 мм, Y 999,9 мм")));

    // This must come after the scene exists, because connectCommands connects the scene's signals.
    connectCommands();
    updateTitle();

    // The dialog is shrunk to the parent's screen, 40 px narrower and 60 px shorter than its free
    // area. It is never enlarged.
    if (const QScreen *screen = parent ? parent->screen() : this->screen()) {
        const QRect available = screen->availableGeometry();
        resize(std::min(width(), available.width() - 40), std::min(height(), available.height() - 60));
    }
}

TemplateDesigner::~TemplateDesigner()
{
    // The items go before the document whose signals they follow.
    ui->canvas->setScene(nullptr);
    // A scene deleting its items tells of the emptied selection from its
    // base class's destructor: by then it is no TemplateScene to ask.
    m_scene->disconnect(this);
    delete m_scene;
    m_scene = nullptr;
    // The document and its history go with the dialog's children, after this
    // destructor; what they tell on the way must not reach it.
    m_document->undoStack()->disconnect(this);
    m_document->disconnect(this);
}

TemplateCanvas *TemplateDesigner::canvas() const
{
    return ui->canvas;
}

TemplatePropertyPanel *TemplateDesigner::propertyPanel() const
{
    return ui->propertyPanel;
}

void TemplateDesigner::connectCommands()
{
    // The undo and redo actions start disabled and then follow the stack's canUndo and canRedo.
    // Their tooltips name the command they would undo or redo.
    QUndoStack *undo = m_document->undoStack();
    // The buttons keep their short captions; what they undo or redo is in the tooltip.
    auto *undoAction = new QAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Отменить"), this);
    undoAction->setObjectName(QStringLiteral("undoAction"));
    undoAction->setShortcut(QKeySequence::Undo);
    undoAction->setEnabled(false);
    connect(undoAction, &QAction::triggered, undo, &QUndoStack::undo);
    connect(undo, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    connect(undo, &QUndoStack::undoTextChanged, undoAction, [undoAction](const QString &text) {
        undoAction->setToolTip(text.isEmpty() ? QStringLiteral("Отменить (Ctrl+Z)")
                                              : QStringLiteral("Отменить: %1 (Ctrl+Z)").arg(text));
    });
    auto *redoAction = new QAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Повторить"), this);
    redoAction->setObjectName(QStringLiteral("redoAction"));
    redoAction->setEnabled(false);
    connect(redoAction, &QAction::triggered, undo, &QUndoStack::redo);
    connect(undo, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
    connect(undo, &QUndoStack::redoTextChanged, redoAction, [redoAction](const QString &text) {
        redoAction->setToolTip(text.isEmpty() ? QStringLiteral("Повторить (Ctrl+Y)")
                                              : QStringLiteral("Повторить: %1 (Ctrl+Y)").arg(text));
    });
    // Redo answers Ctrl+Y as well as the platform's own redo keys.
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    redoAction->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    addAction(undoAction);
    addAction(redoAction);
    ui->undoButton->setDefaultAction(undoAction);
    ui->redoButton->setDefaultAction(redoAction);
    for (QToolButton *button : {ui->undoButton, ui->redoButton})
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->saveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->saveButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->newButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    ui->newButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The title follows the clean state of the history and the document's path, so its "[*]" mark
    // tracks unsaved edits.
    connect(undo, &QUndoStack::cleanChanged, this, &TemplateDesigner::updateTitle);
    connect(m_document, &TemplateDocument::filePathChanged, this, &TemplateDesigner::updateTitle);

    connect(ui->newButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { newTemplate(); }); });
    // Save and Save As are not wrapped in guarded here, because saveTo already runs the write
    // through it.
    connect(ui->saveButton, &QToolButton::clicked, this, [this] { save(); });
    connect(ui->saveAsButton, &QToolButton::clicked, this, [this] { saveAs(); });
    // Ctrl+S saves from anywhere in the dialog, not only through the button.
    new QShortcut(QKeySequence::Save, this, [this] { save(); });
    connect(ui->addTextButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { addText(); }); });
    connect(ui->deleteButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { deleteSelection(); }); });
    auto *bandMenu = new QMenu(ui->addBandButton);
    bandMenu->setObjectName(QStringLiteral("bandMenu"));
    ui->addBandButton->setMenu(bandMenu);
    // The menu is refilled each time it opens, so its enabled entries match the bands present at
    // that moment. It is filled once here so the button has entries from the start.
    connect(bandMenu, &QMenu::aboutToShow, this, &TemplateDesigner::fillBandMenu);
    fillBandMenu();

    connect(ui->gridSpin, &QDoubleSpinBox::valueChanged, m_scene, &TemplateScene::setGridStep);
    connect(ui->snapCheck, &QCheckBox::toggled, m_scene, &TemplateScene::setSnapping);
    connect(ui->zoomList, &QComboBox::currentIndexChanged, this, [this](int index) {
        const double zoom = ui->zoomList->itemData(index).toDouble();
        if (zoom > 0)
            ui->canvas->setZoom(zoom);
        else
            ui->canvas->fitWidth();
    });
    // A change of selection or of current band updates both the property panel and the delete
    // button.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TemplateDesigner::onSelectionChanged);
    connect(m_scene, &TemplateScene::currentBandChanged, this, &TemplateDesigner::onSelectionChanged);
    connect(m_scene, &TemplateScene::pointerMoved, ui->pointerLabel, &QLabel::setText);
    // The preview is laid out only when its tab becomes current, not on every edit.
    connect(ui->designTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (ui->designTabs->widget(index) == ui->previewTab)
            updatePreview();
    });
    connect(ui->closeButton, &QPushButton::clicked, this, &TemplateDesigner::reject);
}

void TemplateDesigner::setRows(const report::ReportRows &rows)
{
    m_rows = rows;
}

bool TemplateDesigner::openTemplate(const QString &path)
{
    // Only ReportError is caught here; any other exception from open goes on to the caller.
    try {
        m_document->open(path);
        m_unreadablePath.clear();
        ui->statusLabel->setText(QStringLiteral("Открыт шаблон %1").arg(QDir::toNativeSeparators(path)));
        return true;
    } catch (const report::ReportError &error) {
        QMessageBox::warning(this, QStringLiteral("Кварцон"),
                             QStringLiteral("%1.\n\nФайл не изменен. Дизайнер открыт с новым шаблоном; "
                                            "сохраните его, чтобы заменить файл.")
                                 .arg(error.message()));
        // The failed file is never touched. The designer shows a fresh template, and
        // m_unreadablePath lets saveAs offer that file's folder and name.
        m_document->reset(TemplateDocument::newTemplate());
        m_unreadablePath = path;
        ui->statusLabel->setText(QStringLiteral("Шаблон %1 не прочитан").arg(QDir::toNativeSeparators(path)));
        return false;
    }
}

void TemplateDesigner::updateTitle()
{
    const QString path = m_document->filePath();
    // Qt replaces "[*]" with the modified mark whenever windowModified is true.
    setWindowTitle(QStringLiteral("Дизайнер отчета — %1[*]")
                       .arg(path.isEmpty() ? QStringLiteral("новый шаблон") : QDir::toNativeSeparators(path)));
    setWindowModified(m_document->isModified());
}

bool TemplateDesigner::save()
{
    // A document without a path, for example a new template, goes through the file dialog.
    if (m_document->filePath().isEmpty())
        return saveAs();
    return saveTo(m_document->filePath());
}

bool TemplateDesigner::saveAs()
{
    // Without a document path, the dialog starts at the unreadable file. If both are empty, the
    // file name is empty and no file is preselected.
    const QFileInfo current(m_document->filePath().isEmpty() ? m_unreadablePath : m_document->filePath());
    QFileDialog dialog(this, QStringLiteral("Сохранить шаблон отчета"), current.absolutePath(),
                       QStringLiteral("Шаблон отчета (*.%1)").arg(report::templateExtension));
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(report::templateExtension);
    if (!current.fileName().isEmpty())
        dialog.selectFile(current.fileName());
    // A cancelled dialog returns false and writes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    return saveTo(dialog.selectedFiles().constFirst());
}

bool TemplateDesigner::saveTo(const QString &path)
{
    // saved is guarded's result for the document's save. On success the unreadable path is
    // dropped, since the user has now chosen where the template goes.
    const bool saved = guarded(this, [&] { m_document->save(path); });
    if (saved) {
        m_unreadablePath.clear();
        ui->statusLabel->setText(QStringLiteral("Шаблон сохранен: %1").arg(QDir::toNativeSeparators(path)));
    } else {
        ui->statusLabel->setText(QStringLiteral("Шаблон не сохранен"));
    }
    return saved;
}

void TemplateDesigner::reject()
{
    // The close is done only after Save succeeds or after Discard. Cancel, a failed or cancelled
    // save, or closing the box (no recognised button) keeps the designer open.
    if (m_document->isModified()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Кварцон"),
                        QStringLiteral("Шаблон отчета изменен. Сохранить изменения?"), QMessageBox::NoButton, this);
        box.setObjectName(QStringLiteral("closeQuestion"));
        QPushButton *saveButton = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
        QPushButton *discardButton = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setDefaultButton(saveButton);
        box.exec();
        if (box.clickedButton() == saveButton) {
            if (!save())
                return;
        } else if (box.clickedButton() != discardButton) {
            return;
        }
    }
    QDialog::reject();
}

void TemplateDesigner::newTemplate()
{
    // The user is asked only when there are unsaved edits; any answer other than Yes keeps the
    // current template.
    if (m_document->isModified()
        && QMessageBox::question(this, QStringLiteral("Кварцон"),
                                 QStringLiteral("Несохраненные изменения шаблона будут потеряны. Продолжить?"))
               != QMessageBox::Yes)
        return;
    // The new template is saved where the user says, never over the file unasked.
    if (!m_document->filePath().isEmpty())
        m_unreadablePath = m_document->filePath();
    m_document->reset(TemplateDocument::newTemplate());
}

void TemplateDesigner::addText()
{
    // Without a current band the text goes to the Data band, which deleteBand never removes.
    std::optional<BandKind> band = m_scene->currentBand();
    if (!band)
        band = BandKind::Data;
    TextObject object = TemplateDocument::newTextObject(m_document->unusedName());
    object.text = QStringLiteral("Текст");
    // addObject appends, so the new object's index is the band's old object count; selecting that
    // ref highlights it.
    const ObjectRef ref = m_document->addObject(*band, object);
    m_scene->selectObjects({ref});
    // Focus moves to the canvas so that keys act on the new object.
    ui->canvas->setFocus();
}

void TemplateDesigner::deleteSelection()
{
    // Selected objects are deleted first. Only with no object selected does the current band go,
    // and the Data band is refused.
    const std::vector<ObjectRef> selected = m_scene->selectedObjects();
    if (!selected.empty()) {
        m_document->deleteObjects(selected);
        return;
    }
    const std::optional<BandKind> band = m_scene->currentBand();
    if (!band)
        return;
    if (*band == BandKind::Data) {
        QMessageBox::information(this, QStringLiteral("Кварцон"),
                                 QStringLiteral("Полосу данных удалить нельзя: в ней печатаются строки спецификации."));
        return;
    }
    m_document->deleteBand(*band);
}

void TemplateDesigner::fillBandMenu()
{
    QMenu *menu = ui->addBandButton->menu();
    // clear deletes the actions the menu created earlier, together with their connections.
    menu->clear();
    const BandKind kinds[] = {BandKind::PageHeader, BandKind::ReportTitle, BandKind::ColumnHeader,
                              BandKind::Data, BandKind::Summary, BandKind::PageFooter};
    for (BandKind kind : kinds) {
        QAction *action = menu->addAction(BandItem::caption(kind));
        action->setObjectName(QStringLiteral("addBand_%1").arg(report::bandKindName(kind)));
        // A band kind already in the template cannot be added twice, so its entry is disabled.
        action->setEnabled(!m_document->band(kind));
        // kind is captured by value; each action adds its own band with its start height and makes
        // that band current.
        connect(action, &QAction::triggered, this, [this, kind] {
            m_document->addBand(kind, newBandHeight(kind));
            m_scene->setCurrentBand(kind);
        });
    }
}

void TemplateDesigner::onSelectionChanged()
{
    const std::vector<ObjectRef> selected = m_scene->selectedObjects();
    ui->propertyPanel->showSelection(selected, m_scene->currentBand());
    // The button is enabled exactly when deleteSelection would act: there are selected objects, or
    // there is a current band other than Data.
    ui->deleteButton->setEnabled(!selected.empty() || (m_scene->currentBand() && *m_scene->currentBand() != BandKind::Data));
}

void TemplateDesigner::updatePreview()
{
    // An empty specification is shown with the six sample lines from sampleRows, and the message
    // says so.
    const report::ReportRows rows = m_rows.empty() ? sampleRows() : m_rows;
    const QString lines = m_rows.empty() ? QStringLiteral("Спецификация пуста: показаны примерные строки.")
                                         : QStringLiteral("Строк спецификации: %1.").arg(m_rows.size());
    QPalette palette = ui->previewMessage->palette();
    try {
        // A template that cannot be laid out throws ReportError. The preview is then emptied and
        // the reason is shown in red.
        m_preview = report::layOut(m_document->reportTemplate(), rows);
        palette.setColor(QPalette::WindowText, this->palette().color(QPalette::WindowText));
        ui->previewMessage->setText(QStringLiteral("%1 Страниц: %2.").arg(lines).arg(m_preview.pages.size()));
    } catch (const report::ReportError &error) {
        m_preview = {};
        palette.setColor(QPalette::WindowText, QColor(0xc0, 0x10, 0x10));
        ui->previewMessage->setText(QStringLiteral("Шаблон нельзя показать: %1").arg(error.message()));
    }
    ui->previewMessage->setPalette(palette);
    // The page view gets the address of the m_preview member, so that report stays valid for as
    // long as the dialog lives.
    m_pageView->setReport(&m_preview);
    // The preview uses the canvas's zoom, which in fit-width mode is the zoom computed for the
    // current width.
    m_pageView->setZoom(ui->canvas->zoom());
}

bool designTemplate(QWidget *parent, const QString &workingDirectory, const report::ReportRows &rows)
{
    // A missing template file throws before any dialog opens. An unreadable file is reported
    // inside openTemplate and still opens the designer, so the function returns true whenever it
    // returns.
    const QString path = QDir(workingDirectory).filePath(report::templateRelativePath());
    if (!QFileInfo::exists(path))
        throw UserError(report::missingTemplateMessage(workingDirectory));
    TemplateDesigner designer(parent);
    designer.setRows(rows);
    designer.openTemplate(path);
    designer.exec();
    return true;
}

} // namespace kvartson::designer
