/*
 * Shows and edits the properties of the designer's selection: one text object, one band, or the
 * page when nothing is selected, with only a count for several objects. showSelection stores the
 * selection and refresh fills the widgets from the TemplateDocument; the document's objectChanged
 * and structureChanged signals call refresh again, so the panel follows undo, redo and edits made
 * on the canvas. Each widget change goes back through editObject, editPage or the document's band
 * height and title edits, which make it one command on the undo stack. While refresh fills the
 * widgets, the m_updating flag keeps their change signals from making commands, and merge ids join
 * consecutive changes of one field into one step.
 */
#include "specification/designer/templatepropertypanel.h"

#include "ui_templatepropertypanel.h"

#include "specification/designer/templateitems.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QFontDatabase>
#include <QSignalBlocker>

namespace kvartson::designer {

namespace {

// Merge ids: typing or stepping one field of one object is one step of the history.
enum MergeId { NameEdit = 10, TextEdit, XEdit, YEdit, WidthEdit, HeightEdit, FontEdit, SizeEdit, FrameWidthEdit, FormatEdit, BandHeightEdit };

// A box that already shows the value is left alone, so a refresh caused by that box's own edit
// does not rewrite it.
void setSpin(QDoubleSpinBox *spin, double value)
{
    if (spin->value() != value)
        spin->setValue(value);
}

// Same rule for combo boxes: the text is set only when it differs.
void setComboText(QComboBox *combo, const QString &text)
{
    if (combo->currentText() != text)
        combo->setCurrentText(text);
}

void setSwatch(QToolButton *button, const QColor &colour)
{
    // An invalid colour, such as an object without fill, gives a transparent swatch.
    QPixmap swatch(14, 14);
    swatch.fill(colour.isValid() ? colour : QColor(Qt::transparent));
    button->setIcon(QIcon(swatch));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

} // namespace

TemplatePropertyPanel::TemplatePropertyPanel(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TemplatePropertyPanel>())
{
    ui->setupUi(this);

    // Row 0 is a prompt without data; the activated handler returns the list to it after each
    // choice.
    ui->expressionList->addItem(QStringLiteral("Поле, итог, страница, дата…"));
    // Each row shows "caption — expression" and keeps the expression itself as item data.
    for (const auto &[caption, expression] : expressionChoices())
        ui->expressionList->addItem(QStringLiteral("%1 — %2").arg(caption, expression), expression);
    // The closed lists stay narrow; their drop-downs show every row whole.
    for (QComboBox *list : {ui->expressionList, ui->fontList}) {
        // Closed, the lists are sized for 16 characters; below, each drop-down is made as wide as
        // its widest row plus 24 pixels.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(16);
    }
    ui->expressionList->view()->setMinimumWidth(ui->expressionList->view()->sizeHintForColumn(0) + 24);
    ui->expressionList->setToolTip(QStringLiteral("Вставляет выражение в текст у курсора"));

    // Three common families come first, then every installed family not already listed, so none
    // appears twice.
    QStringList families{QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New")};
    for (const QString &family : QFontDatabase::families())
        if (!families.contains(family))
            families << family;
    ui->fontList->addItems(families);
    ui->fontList->view()->setMinimumWidth(ui->fontList->view()->sizeHintForColumn(0) + 24);
    ui->fontList->setToolTip(QStringLiteral("Arial печатается шрифтом Liberation Sans, где Arial не установлен"));
    // The empty first format means the number as stored, as the tooltip says.
    ui->formatList->addItems({QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("#,##0.00")});
    ui->formatList->setToolTip(QStringLiteral("Пусто: число как хранится; 0.00: два знака; #,##0.00: с разрядами"));

    // The fault label is red and hidden until refreshObject finds a fault.
    QPalette errorPalette = ui->errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xc0, 0x10, 0x10));
    ui->errorLabel->setPalette(errorPalette);
    ui->errorLabel->hide();

    connectEdits();
    // No document is set yet, so refresh returns at once and this only clears the stored
    // selection.
    showSelection({}, std::nullopt);
}

TemplatePropertyPanel::~TemplatePropertyPanel() = default;

QList<QPair<QString, QString>> TemplatePropertyPanel::expressionChoices()
{
    // arg fills %1 with the dataset name and leaves %2 for each field: with a dataset named D,
    // field.arg("kol") gives "[D.kol]".
    const QString field = QStringLiteral("[%1.%2]").arg(report::datasetName);
    return {
        {QStringLiteral("№ строки"), field.arg(QStringLiteral("n"))},
        {QStringLiteral("Описание"), field.arg(QStringLiteral("description"))},
        {QStringLiteral("Код"), field.arg(QStringLiteral("code"))},
        {QStringLiteral("Количество"), field.arg(QStringLiteral("kol"))},
        {QStringLiteral("Цена, евро"), field.arg(QStringLiteral("cena"))},
        {QStringLiteral("Сумма, евро"), field.arg(QStringLiteral("summa"))},
        {QStringLiteral("Цена без скидки, евро"), field.arg(QStringLiteral("cenap"))},
        {QStringLiteral("Итого, евро"), QStringLiteral("[SUM(%1.summa)]").arg(report::datasetName)},
        {QStringLiteral("Итого, штук"), QStringLiteral("[SUM(%1.kol)]").arg(report::datasetName)},
        {QStringLiteral("Итого без скидки, евро"), QStringLiteral("[LISTTOTAL]")},
        {QStringLiteral("Скидка, %"), QStringLiteral("[DISCOUNT]")},
        {QStringLiteral("Номер страницы"), QStringLiteral("[PAGE]")},
        {QStringLiteral("Число страниц"), QStringLiteral("[PAGES]")},
        {QStringLiteral("Дата"), QStringLiteral("[DATE]")},
    };
}

void TemplatePropertyPanel::setDocument(TemplateDocument *document)
{
    m_document = document;
    // Only a change to the single selected object refreshes the panel; other objects' changes do
    // not touch what it shows.
    connect(document, &TemplateDocument::objectChanged, this, [this](const ObjectRef &ref) {
        if (m_objects.size() == 1 && m_objects.front() == ref)
            refresh();
    });
    connect(document, &TemplateDocument::structureChanged, this, &TemplatePropertyPanel::refresh);
    refresh();
}

void TemplatePropertyPanel::showSelection(const std::vector<ObjectRef> &objects, std::optional<BandKind> band)
{
    m_objects = objects;
    m_band = band;
    refresh();
}

void TemplatePropertyPanel::refresh()
{
    if (!m_document)
        return;
    // Every edit handler checks m_updating, so the widget signals caused by filling the widgets
    // below make no commands.
    m_updating = true;
    // The object is shown only when exactly one is selected and its place still holds an object.
    const TextObject *object = m_objects.size() == 1 ? m_document->object(m_objects.front()) : nullptr;
    const Band *band = m_band ? m_document->band(*m_band) : nullptr;
    // Several objects hide all three boxes and leave only the label; the band box needs no objects
    // selected, and the page box needs neither objects nor a band.
    ui->objectBox->setVisible(object);
    ui->bandBox->setVisible(!object && m_objects.empty() && band);
    ui->pageBox->setVisible(!object && m_objects.empty() && !band);
    if (object) {
        ui->selectionLabel->setText(QStringLiteral("Объект «%1» на полосе «%2»")
                                        .arg(object->name, BandItem::caption(m_objects.front().band)));
        refreshObject(*object);
    } else if (m_objects.size() > 1) {
        ui->selectionLabel->setText(QStringLiteral("Выбрано объектов: %1. Перетащите их мышью или сдвиньте "
                                                   "стрелками; Delete удаляет.").arg(m_objects.size()));
    } else if (band) {
        ui->selectionLabel->setText(QStringLiteral("Полоса «%1»").arg(BandItem::caption(band->kind)));
        ui->bandKindText->setText(BandItem::caption(band->kind));
        setSpin(ui->bandHeightSpin, band->height);
    } else {
        const ReportTemplate &reportTemplate = m_document->reportTemplate();
        ui->selectionLabel->setText(QStringLiteral("Страница отчета"));
        // Set only when different, so the title being typed is not rewritten by the refresh it
        // causes.
        if (ui->titleEdit->text() != reportTemplate.title)
            ui->titleEdit->setText(reportTemplate.title);
        setSpin(ui->pageWidthSpin, reportTemplate.page.size.width());
        setSpin(ui->pageHeightSpin, reportTemplate.page.size.height());
        // Row 1 is landscape and row 0 portrait, the same mapping the orientation handler uses.
        ui->orientationList->setCurrentIndex(reportTemplate.page.landscape ? 1 : 0);
        setSpin(ui->leftMarginSpin, reportTemplate.page.margins.left());
        setSpin(ui->topMarginSpin, reportTemplate.page.margins.top());
        setSpin(ui->rightMarginSpin, reportTemplate.page.margins.right());
        setSpin(ui->bottomMarginSpin, reportTemplate.page.margins.bottom());
    }
    m_updating = false;
}

void TemplatePropertyPanel::refreshObject(const TextObject &object)
{
    if (ui->nameEdit->text() != object.name)
        ui->nameEdit->setText(object.name);
    if (ui->textEdit->toPlainText() != object.text)
        ui->textEdit->setPlainText(object.text);
    const QString fault = TemplateDocument::expressionError(object.text);
    // The label is filled every time but shown only when there is a fault.
    ui->errorLabel->setText(QStringLiteral("Ошибка: %1").arg(fault));
    ui->errorLabel->setVisible(!fault.isEmpty());
    setSpin(ui->xSpin, object.rect.x());
    setSpin(ui->ySpin, object.rect.y());
    setSpin(ui->widthSpin, object.rect.width());
    setSpin(ui->heightSpin, object.rect.height());
    setComboText(ui->fontList, object.font.family);
    setSpin(ui->sizeSpin, object.font.size);
    ui->boldCheck->setChecked(object.font.bold);
    ui->italicCheck->setChecked(object.font.italic);
    // The alignment rows follow the enums' order; the edit handlers cast the row index back the
    // same way.
    ui->alignList->setCurrentIndex(int(object.hAlign));
    ui->valignList->setCurrentIndex(int(object.vAlign));
    ui->frameLeftCheck->setChecked(object.frame.left);
    ui->frameTopCheck->setChecked(object.frame.top);
    ui->frameRightCheck->setChecked(object.frame.right);
    ui->frameBottomCheck->setChecked(object.frame.bottom);
    setSpin(ui->frameWidthSpin, object.frame.width);
    setComboText(ui->formatList, object.format);
    ui->wrapCheck->setChecked(object.wrap);
    setSwatch(ui->colourButton, object.colour);
    setSwatch(ui->fillButton, object.fill);
    // Removing the fill is offered only when there is one.
    ui->noFillButton->setEnabled(object.fill.isValid());
}

void TemplatePropertyPanel::editObject(const QString &label, int mergeId, const std::function<void(TextObject &)> &change)
{
    // Nothing happens while refresh fills the widgets, without a document, unless exactly one
    // object is selected, or when its place no longer holds an object.
    if (m_updating || !m_document || m_objects.size() != 1)
        return;
    const TextObject *current = m_document->object(m_objects.front());
    if (!current)
        return;
    // The whole object is copied, changed and sent back, so the command stores the complete object
    // before and after.
    TextObject object = *current;
    change(object);
    m_document->changeObject(m_objects.front(), object, label, mergeId);
}

void TemplatePropertyPanel::editPage(const std::function<void(report::PageSetup &)> &change)
{
    if (m_updating || !m_document)
        return;
    report::PageSetup page = m_document->reportTemplate().page;
    // Changes apply to a copy, so a refused page leaves the document untouched.
    change(page);
    // Margins that leave no room for the report are not taken.
    const QSizeF size = page.orientedSize();
    // E.g. an oriented height of 297 with top 10 and bottom 287 leaves 0 and is refused; refresh
    // then puts the document's values back into the boxes.
    if (page.printableWidth() <= 0 || size.height() - page.margins.top() - page.margins.bottom() <= 0) {
        refresh();
        return;
    }
    m_document->setPage(page);
}

void TemplatePropertyPanel::pickColour(bool fill)
{
    if (m_objects.size() != 1 || !m_document || !m_document->object(m_objects.front()))
        return;
    const TextObject &object = *m_document->object(m_objects.front());
    // The dialog opens on the current fill, or on the text colour when the object has no fill.
    const QColor colour = QColorDialog::getColor(fill && object.fill.isValid() ? object.fill : object.colour, this,
                                                 fill ? QStringLiteral("Цвет заливки") : QStringLiteral("Цвет текста"));
    // A cancelled dialog returns an invalid colour, and nothing changes.
    if (!colour.isValid())
        return;
    // Merge id -1 makes each chosen colour its own step.
    editObject(fill ? QStringLiteral("Заливка") : QStringLiteral("Цвет текста"), -1,
               [&](TextObject &o) { (fill ? o.fill : o.colour) = colour; });
}

void TemplatePropertyPanel::connectEdits()
{
    // textEdited fires only for the user's typing, not for setText in refresh.
    connect(ui->nameEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        editObject(QStringLiteral("Имя объекта"), NameEdit, [&](TextObject &o) { o.name = text; });
    });
    // textChanged also fires for setPlainText in refresh, which m_updating blocks, and for an
    // inserted expression, which becomes an edit.
    connect(ui->textEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = ui->textEdit->toPlainText();
        editObject(QStringLiteral("Текст"), TextEdit, [&](TextObject &o) { o.text = text; });
    });
    connect(ui->expressionList, &QComboBox::activated, this, [this](int index) {
        const QString expression = ui->expressionList->itemData(index).toString();
        // Going back to the prompt row lets the same expression be chosen again.
        ui->expressionList->setCurrentIndex(0);
        // With no single object selected the text box is not shown, so nothing is inserted.
        if (expression.isEmpty() || m_objects.size() != 1)
            return;
        ui->textEdit->insertPlainText(expression);
        ui->textEdit->setFocus();
    });
    const auto spin = [this](QDoubleSpinBox *box, const QString &label, int mergeId,
                             std::function<void(TextObject &, double)> apply) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, label, mergeId, apply](double value) {
            editObject(label, mergeId, [&](TextObject &o) { apply(o, value); });
        });
    };
    // moveLeft and moveTop keep the size, while setWidth and setHeight keep the top-left corner.
    spin(ui->xSpin, QStringLiteral("Перемещение"), XEdit, [](TextObject &o, double v) { o.rect.moveLeft(v); });
    spin(ui->ySpin, QStringLiteral("Перемещение"), YEdit, [](TextObject &o, double v) { o.rect.moveTop(v); });
    spin(ui->widthSpin, QStringLiteral("Изменение размера"), WidthEdit, [](TextObject &o, double v) { o.rect.setWidth(v); });
    spin(ui->heightSpin, QStringLiteral("Изменение размера"), HeightEdit, [](TextObject &o, double v) { o.rect.setHeight(v); });
    spin(ui->sizeSpin, QStringLiteral("Размер шрифта"), SizeEdit, [](TextObject &o, double v) { o.font.size = v; });
    spin(ui->frameWidthSpin, QStringLiteral("Толщина рамки"), FrameWidthEdit, [](TextObject &o, double v) { o.frame.width = v; });
    connect(ui->fontList, &QComboBox::currentTextChanged, this, [this](const QString &family) {
        // A blank family is ignored, and the name is trimmed before it is stored.
        if (!family.trimmed().isEmpty())
            editObject(QStringLiteral("Шрифт"), FontEdit, [&](TextObject &o) { o.font.family = family.trimmed(); });
    });
    connect(ui->formatList, &QComboBox::currentTextChanged, this, [this](const QString &format) {
        // The format is stored trimmed, so an empty or blank entry means no format.
        editObject(QStringLiteral("Формат числа"), FormatEdit, [&](TextObject &o) { o.format = format.trimmed(); });
    });
    // Check boxes pass merge id -1, so each toggle is its own step.
    const auto check = [this](QCheckBox *box, const QString &label, std::function<void(TextObject &, bool)> apply) {
        connect(box, &QCheckBox::toggled, this, [this, label, apply](bool on) {
            editObject(label, -1, [&](TextObject &o) { apply(o, on); });
        });
    };
    check(ui->boldCheck, QStringLiteral("Жирный шрифт"), [](TextObject &o, bool on) { o.font.bold = on; });
    check(ui->italicCheck, QStringLiteral("Курсив"), [](TextObject &o, bool on) { o.font.italic = on; });
    check(ui->frameLeftCheck, QStringLiteral("Рамка"), [](TextObject &o, bool on) { o.frame.left = on; });
    check(ui->frameTopCheck, QStringLiteral("Рамка"), [](TextObject &o, bool on) { o.frame.top = on; });
    check(ui->frameRightCheck, QStringLiteral("Рамка"), [](TextObject &o, bool on) { o.frame.right = on; });
    check(ui->frameBottomCheck, QStringLiteral("Рамка"), [](TextObject &o, bool on) { o.frame.bottom = on; });
    check(ui->wrapCheck, QStringLiteral("Перенос по словам"), [](TextObject &o, bool on) { o.wrap = on; });
    connect(ui->alignList, &QComboBox::currentIndexChanged, this, [this](int index) {
        editObject(QStringLiteral("Выравнивание"), -1, [&](TextObject &o) { o.hAlign = report::HAlign(index); });
    });
    connect(ui->valignList, &QComboBox::currentIndexChanged, this, [this](int index) {
        editObject(QStringLiteral("Выравнивание"), -1, [&](TextObject &o) { o.vAlign = report::VAlign(index); });
    });
    connect(ui->colourButton, &QToolButton::clicked, this, [this] { pickColour(false); });
    connect(ui->fillButton, &QToolButton::clicked, this, [this] { pickColour(true); });
    connect(ui->noFillButton, &QToolButton::clicked, this, [this] {
        // An invalid QColor is what marks an object as having no fill.
        editObject(QStringLiteral("Без заливки"), -1, [](TextObject &o) { o.fill = QColor(); });
    });

    connect(ui->bandHeightSpin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!m_updating && m_document && m_band)
            m_document->setBandHeight(*m_band, value, BandHeightEdit);
    });
    connect(ui->titleEdit, &QLineEdit::textEdited, this, [this](const QString &title) {
        if (!m_updating && m_document)
            m_document->setTitle(title);
    });
    const auto pageSpin = [this](QDoubleSpinBox *box, std::function<void(report::PageSetup &, double)> apply) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, apply](double value) {
            // Page boxes go through editPage, so every value is checked against the margins before
            // it is taken.
            editPage([&](report::PageSetup &page) { apply(page, value); });
        });
    };
    pageSpin(ui->pageWidthSpin, [](report::PageSetup &p, double v) { p.size.setWidth(v); });
    pageSpin(ui->pageHeightSpin, [](report::PageSetup &p, double v) { p.size.setHeight(v); });
    pageSpin(ui->leftMarginSpin, [](report::PageSetup &p, double v) { p.margins.setLeft(v); });
    pageSpin(ui->topMarginSpin, [](report::PageSetup &p, double v) { p.margins.setTop(v); });
    pageSpin(ui->rightMarginSpin, [](report::PageSetup &p, double v) { p.margins.setRight(v); });
    pageSpin(ui->bottomMarginSpin, [](report::PageSetup &p, double v) { p.margins.setBottom(v); });
    connect(ui->orientationList, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Orientation changes use the same check as the page boxes.
        editPage([&](report::PageSetup &page) { page.landscape = index == 1; });
    });
}

} // namespace kvartson::designer
