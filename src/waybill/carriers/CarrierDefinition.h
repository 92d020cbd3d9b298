#pragma once

// What sets one express carrier's waybill apart from another's: its name (and the table, column
// and file names made from it), its fields with their boxes on the waybill picture, the order the
// direct print walks them, what fills them and what empties them, the placeholders of its
// word-processor template, its tile on the express menu and its list in the records query. The waybill window, its
// layout table, its printing and its records are written once over this description; a carrier is added by adding a
// definition (data), not code.
//
// Positions and sizes are twips on the waybill picture (1440 to the inch); a box's Left and Top
// are also where its field is printed. Field names are, letter for letter, the record table's and
// the layout table's column names and the end of the box control's name.

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace waybill {

struct FieldBox;

// A box's place and size in twips on the waybill picture.
struct BoxGeometry {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const BoxGeometry&, const BoxGeometry&) = default;
};

enum class BoxKind {
    Text, // single-line text box
    MultiLineText, // multi-line text box with a vertical scroll bar
    Combo, // drop-down combo box: free typing plus a list
};

// Which input colour a box takes.
enum class Side { Sender, Receiver };

// Where the list of a combo box comes from.
enum class ComboItems {
    None, // not a combo box
    SenderNames, // the sender names, read when the window opens
    Provinces, // the fixed list provinceNames()
    Unfilled, // a list nothing fills (its choice still starts the company look-up)
};

struct WaybillField {
    QString name;
    QString box; // "Text_" or "Combo_" + name; the prefix does not tell the kind
    BoxKind kind = BoxKind::Text;
    ComboItems items = ComboItems::None;
    BoxGeometry design; // the geometry the box is created with
    QString initialText; // what the box holds before anything fills it
    bool stored = true; // has a column in the record table
    bool printed = true; // drawn by the direct print (then it appears in the print order)
    bool cleared = false; // emptied after a print that appended a record
    double fontPoints = 0; // the box's 宋体 size on screen; 0: the window's font
};

// A box that gets today's date when the window opens, in a QDate::toString format.
struct DateBox {
    QString field;
    QString format;
};

// A column of the sender defaults Basic_beizhu copied into a field's box when the window opens.
struct SenderDefault {
    QString column;
    QString field;
};

// A member of the text-box array Text_Add that stands in for a combo box while calibrating.
struct ComboProxy {
    int index = 0; // Text_Add(index)
    QString field; // the combo field it stands in for
    QString hint; // the text it shows while calibrating
    BoxGeometry design;
};

// A column of a picked or looked-up row and the field whose box receives it.
struct ColumnTarget {
    QString column;
    QString field;
};

// A row chosen through the selection dialog (a picker) or found by a box's text (the company
// look-up): the columns read, in the order the dialog shows them, and the boxes they fill.
struct RowSource {
    QString trigger; // the field whose box starts it
    QString table;
    QStringList columns; // select list; the dialog's result1.. follow this order
    QString keyColumn; // look-up only: compared with the trigger box's text
    QString orderBy; // empty: the order the database gives
    QString title; // picker only: the dialog's prompt
    std::vector<ColumnTarget> targets; // in the order the boxes are filled
};

// The sender-name combo box and the boxes that follow an entry chosen from its list.
struct SenderNameChoice {
    QString field;
    QStringList targets;
};

// A "#name#" placeholder of the word-processor template and the box text that replaces it: the
// whole text, or the characters firstChar to lastChar (1-based, lastChar 0 for "to the end").
struct Placeholder {
    QString text;
    QString field;
    int firstChar = 1;
    int lastChar = 0;
};

// A message box of a carrier's own, OK only, without an icon.
struct CarrierMessage {
    QString title;
    QString text;
};

// A control of a carrier's own on the waybill picture besides the field boxes: a label, or a
// single-line box whose text the carrier's rules read.
struct ExtraControl {
    enum class Kind { Label, Box };
    Kind kind = Kind::Label;
    QString name;
    QString text; // the caption, or the box's text when the window opens
    BoxGeometry design;
};

// The texts of a window's extra boxes, by control name.
using ExtraTexts = QHash<QString, QString>;

// Rules only some carriers have. Empty slots mean the common behaviour.
struct CarrierHooks {
    // Runs before a direct print lays out the waybill, over its boxes (field name -> place and
    // text); it refuses the print by throwing, a BoxRefusal when a box needs the operator.
    std::function<void(const QHash<QString, FieldBox>& boxes)> beforeDirectPrint;
    // When set, a direct print that fails for any reason but the printer failing while it prints
    // shows the failure's own description under this title, without an icon.
    QString directPrintErrorTitle;
    // The contents box's text from the contents picker's row (columns in select order); a null
    // text leaves the box as it is.
    std::function<QString(const QStringList& row)> contentsText;
    // The label between the source and the description of a failed company look-up; unset: the
    // trigger box's name followed by "_Click：".
    std::optional<QString> lookUpFailureLabel;
    // Refuses a template print (a single one, or a batch or continue in template mode) before
    // anything is printed; the refusal is shown and nothing happens.
    std::function<std::optional<CarrierMessage>(const ExtraTexts& extras)> templatePrintRefusal;
    // How long a template print waits for the word processor after printing; unset: 5 seconds.
    std::function<std::chrono::milliseconds(const ExtraTexts& extras)> templateWait;
    // Pausing a batch also sets the window caption pausedCaption().
    bool captionWhilePaused = false;
};

// A rectangle in twips.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The carrier's tile on the express menu's panel, in twips on the panel: its place from the top
// (0 for the first tile; Label_CD(position) and Lbl_ImgMenu(position)), its clickable area, the
// caption under its icon, which shows the carrier's name, and the colour of the parcel its icon
// shows. The carriers' tiles come first and leave no gap; the menu's own entries follow them, and
// where the tiles run too far down for them the whole column is drawn closer together.
struct MenuTile {
    int position = 0;
    TwipsRect area;
    TwipsRect caption;
    unsigned iconRgb = 0x505050; // 0xRRGGBB
};

// A column of the records query's list: its header and width in twips.
struct RecordsColumn {
    QString header;
    int widthTwips = 0;
};

// What the records query reads and shows of the carrier's records: its carrier radio (numbered
// from 0 without a gap, each number a place of its own in the query's window), the record columns
// read (always beginning with jilutime), whether the narrow tick column shows the time as well, and
// one list column per record column after jilutime.
struct RecordsLayout {
    int radio = 0;
    QStringList selectList;
    bool tickColumnShowsTime = false;
    std::vector<RecordsColumn> columns;
};

struct CarrierDefinition {
    QString name;
    QString caption; // the window's when it opens, empty for none
    QString tabCaption; // the first tab's when it is not the carrier's name
    std::vector<WaybillField> fields; // layout order: the position in the list is 1..n
    QStringList printOrder; // the printed fields, in the order the direct print walks them
    QSize clientTwips { 13275, 7845 }; // the window's client area
    QSize picturePixels; // the waybill picture, shown at its own size
    QSize pictureBoxTwips; // Picture1, on which every box lies
    std::vector<DateBox> dateBoxes;
    std::vector<SenderDefault> senderDefaults; // in the order the window's load copies them
    std::vector<ComboProxy> proxies;
    SenderNameChoice senderName;
    std::optional<RowSource> contentsPicker;
    std::optional<RowSource> receiverPicker;
    std::optional<RowSource> companyLookup;
    std::vector<Placeholder> placeholders; // in the order of replacement
    std::vector<ExtraControl> extraControls; // on Picture1, in creation order
    CarrierHooks hooks;
    MenuTile menuTile;
    RecordsLayout records;

    // Names derived from the carrier name.
    QString recordTable() const { return name; }
    QString layoutTable() const { return name + QStringLiteral("XY"); }
    QString printModeColumn() const { return name; }
    QString templateFileName() const { return name + QStringLiteral("模板.docx"); }
    // The waybill picture, shipped with the program under resources/waybill/.
    QString pictureFileName() const { return QStringLiteral("waybill/") + name + QStringLiteral(".png"); }
    QString printingCaption() const { return name + QStringLiteral("--->>正在后台打印中..."); }
    QString printedCaption() const { return name + QStringLiteral("--->>后台打印完成"); }
    QString pausedCaption() const { return name + QStringLiteral("--->>打印暂停中..."); }
    QString officeStartingCaption() const { return name + QStringLiteral("--->>LibreOffice 正在启动..."); }
    QString waybillTabCaption() const { return tabCaption.isEmpty() ? name : tabCaption; }

    // Positions (0-based) of the offsets in a row of the layout table.
    int allupPosition() const { return int(fields.size()) + 1; }
    int allleftPosition() const { return int(fields.size()) + 3; }

    // The field of that name, or nullptr.
    const WaybillField* field(const QString& fieldName) const;
    // What the operator calls a field: its template placeholder's name without the #s and the
    // number of an address part ("收件地址"); the field's name when no placeholder takes it.
    QString fieldLabel(const QString& fieldName) const;
    // Its layout position 1..n, or 0.
    int position(const QString& fieldName) const;
    // The fields emptied after a recorded print, in layout order.
    QStringList clearedFields() const;
    // The fields with a record column, in layout order.
    QStringList storedFields() const;
    // The proxy standing in for a combo field, or nullptr.
    const ComboProxy* proxyFor(const QString& fieldName) const;
};

// A field is on the receiver side exactly when its name begins with "sj".
Side sideOf(const QString& fieldName);

// The fixed list of the province combo boxes, 31 entries.
const QStringList& provinceNames();

// An address split over three placeholders stem + "1#", "2#", "3#": characters 1 to 16, 17 to 32,
// and 33 to the end, so a template can lay a long address out on three lines.
std::vector<Placeholder> addressPlaceholders(const QString& stem, const QString& field);

// The title of a waybill's print job, what the queue lists and a PDF printer names its file by:
// the carrier's name and the receiver's name from `fieldTexts` (field name -> text), "申通快递 张三",
// or the carrier's name alone when no receiver is named.
QString printJobTitle(const CarrierDefinition& carrier, const QHash<QString, QString>& fieldTexts);

// The text that replaces a placeholder, given its box's text. Characters, not bytes, are counted;
// a range starting past the end is empty.
QString placeholderValue(const Placeholder& placeholder, const QString& boxText);

} // namespace waybill
