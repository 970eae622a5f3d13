#pragma once

#include <QColor>
#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <optional>

#include "catalogue/dataset.h"

class QTableView;
class QFrame;
class QLabel;
class QKeyEvent;

namespace kvartson {

class StockColourModel;

// The one lookup list of the program: a combo box over a dataset, keyed by the
// row's id (or another key column) and showing one list column. The list keeps
// its own text and key, independent of the dataset's rows, so that a
// re-filtered dataset never picks a row by itself; choosing a row makes it the
// dataset's current row.
class LookupList : public QComboBox
{
    Q_OBJECT
    // The key, so that a list can be bound to a column of a row (QDataWidgetMapper).
    Q_PROPERTY(QVariant key READ key WRITE setKey NOTIFY listKeyChanged)

public:
    struct Column
    {
        QString name;
        int width = 0;      // 0: share the rest of the drop-down's width
        bool visible = true;
    };

    // Everything that sets one list apart from the others, in one place.
    struct Settings
    {
        QString listColumn;
        QString keyColumn = QStringLiteral("id");
        bool pickOnly = false;
        QList<Column> columns;      // empty: the list column alone
        int rows = 0;               // 0: the default number of rows
        int width = 0;              // 0: as wide as the list
        bool autoDrop = true;
        bool dropDownOnClick = false;
        QColor outOfStock;          // invalid: no stock colouring
    };

    explicit LookupList(QWidget *parent = nullptr);
    ~LookupList() override;

    void configure(Dataset *dataset, const Settings &settings);

    void setDataset(Dataset *dataset, const QString &listColumn);
    Dataset *dataset() const { return m_dataset; }
    QString listColumn() const { return m_listColumn; }
    // The column whose value is the list's key; id unless set otherwise.
    void setKeyColumn(const QString &column) { m_keyColumn = column; }
    QString keyColumn() const { return m_keyColumn; }

    // Pick-only lists accept only choices from the drop-down.
    void setPickOnly(bool pickOnly);
    void setDropDownColumns(const QList<Column> &columns);
    void setDropDownRows(int rows) { m_dropDownRows = rows; }
    int dropDownRows() const { return m_dropDownRows; }
    void setDropDownWidth(int width) { m_dropDownWidth = width; }
    int dropDownWidth() const { return m_dropDownWidth; }
    void setAutoDrop(bool autoDrop) { m_autoDrop = autoDrop; }
    void setDropDownOnClick(bool onClick) { m_dropOnClick = onClick; }
    // Rows whose stock is false are drawn in this colour; invalid: no colouring.
    void setOutOfStockColour(const QColor &colour);
    QColor outOfStockColour() const { return m_outOfStock; }

    QString text() const { return m_text; }
    QVariant key() const { return m_key; }
    bool isChosen() const { return !m_text.isEmpty(); }
    // The list shows its dataset's current row: its text is not empty and is
    // that row's list-column text, letter case ignored as in setText. A typed
    // text that matches no row leaves the current row where it was; readings
    // taken from the dataset are then not the row the user sees.
    bool showsCurrentRow() const;

    // Selects the first row whose list column matches, letter case ignored.
    void setText(const QString &text);
    // Selects the first row with this key; an unknown key leaves the text empty.
    void setKey(const QVariant &key);
    // Empties text and key; the dataset's current row stays where it was.
    void clearChoice();

    // A list of two or more lines shows its text word-wrapped, from its
    // start, while the user is not typing in it; a text longer than its
    // lines is cut with an ellipsis.
    void setTextLines(int lines);
    int textLines() const { return m_textLines; }

    // Enables the list with the window background, or disables it with the
    // button-face background.
    void setListEnabled(bool enabled);

    // The user is working in this list: its field has the focus, or its
    // drop-down is open while the user types or picks in it.
    bool hasInputFocus() const;

    void showPopup() override;
    void hidePopup() override;
    bool isDropDownVisible() const;
    // The drop-down is built on first use: most lists are never opened in a
    // session, and its view cost more at start than the rest of the list.
    QTableView *dropDownView() const { return dropDown(); }
    // The cover that shows the text as the closed list shows it: word-wrapped
    // in a list of two or more lines, cut with an ellipsis where it does not
    // fit. Hidden while the user types and while a one-line text fits.
    QLabel *shownTextLabel() const { return m_shownText; }

signals:
    void listTextChanged(const QString &text);
    void listKeyChanged(const QVariant &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A pick by the user: closes the drop-down, then selects the row.
    void chooseRow(int row);
    // Makes the row the dataset's current row and shows its text and key.
    void selectRow(int row);
    void applyChoice(const QString &text, const QVariant &key);
    void onTextEdited(const QString &text);
    void followTypedText(const QString &text);
    void openDropDown();
    bool stepOrDropDown(const QKeyEvent *event);
    // Found: the row is highlighted; Pending: the rows read so far do not
    // hold it while the list's text index is still being read.
    enum class Highlight { Found, Missing, Pending };
    Highlight highlightPrefix(const QString &text);
    // Moves the highlight to the first row that begins with what the user has
    // typed into the open drop-down of a pick-only list. A key whose row is
    // not read yet waits, with the keys after it, for the index to grow.
    void searchTypedPrefix(const QString &typed);
    Highlight searchStep(const QString &typed);
    void onTextIndexGrew();
    // Gives the typed text the row it equals once the text index can tell;
    // now finishes the index first.
    void matchTypedText(bool now);
    // Settles a typed text's row at once, when the user leaves the list.
    void settlePendingMatch();
    void settlePendingSearch();
    void forgetPendingSearch();
    // Selects the whole text with the cursor at its start, so that the field
    // shows the text's beginning and typing replaces it.
    void selectFromStart();
    QTableView *dropDown() const;
    void applyColumns();
    void sizeColumns();
    void placeDropDown();
    // The drop-down's rows as high as its font asks, set only when that
    // changed; returns the height.
    int fitRowHeight() const;
    // The row of the list's key, or -1.
    int rowOfKey() const;
    // The columns of the drop-down that show, in its order.
    QStringList shownColumns() const;
    void prepareDropDown();
    void onWidestTextsGrew();
    void updateBackground();
    void updateShownText();

    QPointer<Dataset> m_dataset;
    QString m_listColumn;
    QString m_keyColumn = QStringLiteral("id");
    bool m_pickOnly = false;
    QList<Column> m_columns;
    int m_dropDownRows = 8;
    int m_dropDownWidth = 0;
    bool m_autoDrop = true;
    bool m_dropOnClick = false;
    QColor m_outOfStock;

    QString m_text;
    QVariant m_key;

    int m_textLines = 1;
    QLabel *m_shownText = nullptr;
    // What the cover's text was last wrapped for: a start sets a list's
    // geometry, palette and text over and over, mostly to the same.
    struct Wrapped
    {
        QString text;
        QFont font;
        int width = -1;
        int lines = 0;
        bool operator==(const Wrapped &) const = default;
    };
    Wrapped m_wrappedFor;
    // The font the combo box last measured itself by (see changeEvent).
    QFont m_measuredFont;
    // The user has typed into the field since the last pick or focus change.
    bool m_typing = false;
    QString m_typedPrefix;
    // Searches waiting for the text index: typed keys, or a whole text.
    QStringList m_pendingKeys;
    std::optional<QString> m_pendingText;
    // Typed text whose equal row the text index could not tell yet.
    std::optional<QString> m_pendingMatch;

    // Built by dropDown() on first use.
    mutable QFrame *m_popup = nullptr;
    mutable QTableView *m_view = nullptr;
    mutable StockColourModel *m_colourModel = nullptr;
};

} // namespace kvartson
