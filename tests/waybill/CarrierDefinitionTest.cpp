// The carrier definitions: every one consistent for the one window design, 圆通速递 as defined.
#include "waybill/ExpressMenu.h"
#include "waybill/WaybillRecordQuery.h"
#include "waybill/WaybillSchema.h"
#include "waybill/carriers/Carriers.h"

#include <QDate>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <set>

using namespace waybill;

namespace {

// Carrier name and item joined, so 圆通速递 with JJnum gives "圆通速递: JJnum". The tests loop over many
// carriers, and a bare failure would not tell which definition broke.
std::string label(const CarrierDefinition& carrier, const QString& what)
{
    return (carrier.name + QStringLiteral(": ") + what).toStdString();
}

// Rests on field() returning null for a name the carrier lacks. Where a box is dereferenced
// afterwards the caller wraps this in ASSERT_TRUE; elsewhere EXPECT_TRUE is enough.
bool isField(const CarrierDefinition& carrier, const QString& name) { return carrier.field(name) != nullptr; }

// Holds the rules shared by the two pickers and the company lookup; lookup chooses between needing
// a key column and needing a title. It uses EXPECT only, so one bad source reports all its faults
// and the caller goes on to its next check.
void expectRowSource(const CarrierDefinition& carrier, const RowSource& source, bool lookup)
{
    EXPECT_TRUE(isField(carrier, source.trigger)) << label(carrier, source.trigger);
    EXPECT_FALSE(source.table.isEmpty()) << label(carrier, source.trigger);
    EXPECT_FALSE(source.columns.isEmpty()) << label(carrier, source.trigger);
    // A set drops repeats, so columns a, b, a would give 2 against 3 and fail.
    EXPECT_EQ(QSet<QString>(source.columns.begin(), source.columns.end()).size(), source.columns.size())
        << label(carrier, source.trigger);
    if (lookup) {
        EXPECT_TRUE(source.columns.contains(source.keyColumn)) << label(carrier, source.trigger);
    } else {
        EXPECT_FALSE(source.title.isEmpty()) << label(carrier, source.trigger);
    }
    // An order is optional, but when given it must be one of the source's own columns.
    if (!source.orderBy.isEmpty()) {
        EXPECT_TRUE(source.columns.contains(source.orderBy)) << label(carrier, source.trigger);
    }
    EXPECT_FALSE(source.targets.empty()) << label(carrier, source.trigger);
    // A target joins a source column to a box of the carrier, so both ends are checked: a
    // misspelling on either side would leave the pair pointing at nothing.
    for (const ColumnTarget& target : source.targets) {
        EXPECT_TRUE(source.columns.contains(target.column)) << label(carrier, target.column);
        EXPECT_TRUE(isField(carrier, target.field)) << label(carrier, target.field);
    }
}

} // namespace

// What every carrier's definition must hold for the one window design to work over it.
TEST(CarrierDefinition, EveryDefinitionIsConsistent)
{
    // Without this an empty carrier list would pass, since the loop below would run zero times.
    ASSERT_FALSE(carriers::allCarriers().empty());
    QSet<QString> carrierNames;
    for (const CarrierDefinition* c : carriers::allCarriers()) {
        const CarrierDefinition& carrier = *c;
        EXPECT_FALSE(carrier.name.isEmpty());
        // Must come before the insert, or each name would find itself in the set.
        EXPECT_FALSE(carrierNames.contains(carrier.name)) << label(carrier, "carrier named twice");
        carrierNames.insert(carrier.name);
        // Compares addresses: the lookup has to give the very object from the list, not an equal
        // copy.
        EXPECT_EQ(carriers::findCarrier(carrier.name), c);
        EXPECT_TRUE(carrier.caption.isEmpty() || carrier.caption == carrier.name) << label(carrier, "caption");
        // The picture box may be as wide as the client area, but the height must leave some room
        // beyond it, hence GE here and GT for the height.
        EXPECT_GE(carrier.clientTwips.width(), carrier.pictureBoxTwips.width()) << label(carrier, "client");
        EXPECT_GT(carrier.clientTwips.height(), carrier.pictureBoxTwips.height()) << label(carrier, "client");
        EXPECT_FALSE(carrier.picturePixels.isEmpty()) << label(carrier, "picture");
        // The picture is read from the source tree. An image that can't be loaded has size 0 x 0,
        // which can't match the non-empty picturePixels demanded above, so a missing file fails
        // here as well.
        EXPECT_EQ(QImage(QStringLiteral(QV_SOURCE_DIR "/resources/") + carrier.pictureFileName()).size(),
            carrier.picturePixels)
            << label(carrier, "picture");
        EXPECT_FALSE(carrier.pictureBoxTwips.isEmpty()) << label(carrier, "picture box");

        // Names and boxes: unique, and a box is its prefix and the field name.
        QSet<QString> names;
        QSet<QString> boxes;
        int combos = 0;
        for (const WaybillField& f : carrier.fields) {
            EXPECT_FALSE(f.name.isEmpty()) << label(carrier, "unnamed field");
            EXPECT_FALSE(names.contains(f.name.toLower())) << label(carrier, f.name);
            names.insert(f.name.toLower()); // columns are matched case-blind
            EXPECT_FALSE(boxes.contains(f.box)) << label(carrier, f.box);
            boxes.insert(f.box);
            // The prefix is not tied to the kind of box: 圆通速递 has a combo box called
            // Text_sjdanwei. Code that needs the kind must read f.kind, not the box name.
            EXPECT_TRUE(f.box == QStringLiteral("Text_") + f.name || f.box == QStringLiteral("Combo_") + f.name)
                << label(carrier, f.box);
            // Compares two truth values, so it works both ways: a combo box must name a source for
            // its items, and a box of another kind must have none.
            EXPECT_EQ(f.kind == BoxKind::Combo, f.items != ComboItems::None) << label(carrier, f.name);
            EXPECT_GT(f.design.width, 0) << label(carrier, f.name);
            EXPECT_GT(f.design.height, 0) << label(carrier, f.name);
            // Field names become columns next to these fixed ones: the layout table has XY, allup,
            // id and allleft of its own, and jilutime heads the select list of the records query.
            // The comparison ignores case, so ID is refused like id.
            EXPECT_FALSE(f.name.compare(QStringLiteral("jilutime"), Qt::CaseInsensitive) == 0
                || f.name.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0
                || f.name.compare(QStringLiteral("XY"), Qt::CaseInsensitive) == 0
                || f.name.compare(QStringLiteral("allup"), Qt::CaseInsensitive) == 0
                || f.name.compare(QStringLiteral("allleft"), Qt::CaseInsensitive) == 0)
                << label(carrier, f.name + QStringLiteral(" clashes with a column of the tables' own"));
            // Being emptied by a print implies being stored; the reverse is not required.
            EXPECT_FALSE(f.cleared && !f.stored) << label(carrier, f.name);
            if (f.kind == BoxKind::Combo) {
                ++combos;
                // Together with the count of proxies further down, this pairs combo boxes and
                // proxies one to one: each combo box has a proxy, and there are no more proxies
                // than combo boxes.
                EXPECT_NE(carrier.proxyFor(f.name), nullptr)
                    << label(carrier, f.name + QStringLiteral(" has no proxy"));
            }
        }

        // The print order walks every printed field exactly once.
        QStringList printed;
        for (const WaybillField& f : carrier.fields) {
            if (f.printed)
                printed << f.name;
        }
        // A copy, because it is sorted below and the definition is const.
        QStringList order = carrier.printOrder;
        EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), order.size()) << label(carrier, "print order");
        order.sort();
        printed.sort();
        // With both lists sorted this compares membership only. The sequence itself is not judged
        // here; a box flagged as printed but left out of printOrder, or the reverse, fails.
        EXPECT_EQ(order, printed) << label(carrier, "print order");

        // Proxies: Text_Add(0).. one per combo box, for combo fields only.
        EXPECT_EQ(int(carrier.proxies.size()), combos) << label(carrier, "proxies");
        QSet<int> indexes;
        for (const ComboProxy& p : carrier.proxies) {
            // The range alone would let 0, 1, 1 through for three proxies; the set, checked after
            // the loop, then holds 2 indexes instead of 3. Both checks together make the indexes
            // exactly 0 to n - 1, in whatever order.
            EXPECT_TRUE(p.index >= 0 && p.index < int(carrier.proxies.size())) << label(carrier, p.field);
            indexes.insert(p.index);
            // ASSERT, since the next line dereferences the field.
            ASSERT_TRUE(isField(carrier, p.field)) << label(carrier, p.field);
            EXPECT_EQ(carrier.field(p.field)->kind, BoxKind::Combo) << label(carrier, p.field);
            EXPECT_FALSE(p.hint.isEmpty()) << label(carrier, p.field);
            EXPECT_GT(p.design.height, 0) << label(carrier, p.field);
        }
        EXPECT_EQ(indexes.size(), qsizetype(carrier.proxies.size())) << label(carrier, "proxy indexes");

        // Date boxes give a date text in their format.
        for (const DateBox& d : carrier.dateBoxes) {
            EXPECT_TRUE(isField(carrier, d.field)) << label(carrier, d.field);
            // March 5th has a one-digit month and day, which shows the padding: yyyy-MM-dd gives
            // 2026-03-05. The pattern lets only digits and hyphens through, so a format with a
            // month name or one giving an empty text fails.
            const QString text = QDate(2026, 3, 5).toString(d.format);
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^[0-9-]+$")))) << label(carrier, d.format);
        }

        // Sender defaults come from columns Basic_beizhu has.
        for (const SenderDefault& s : carrier.senderDefaults) {
            EXPECT_TRUE(senderDefaultColumns().contains(s.column)) << label(carrier, s.column);
            EXPECT_TRUE(isField(carrier, s.field)) << label(carrier, s.field);
        }

        // The sender-name box is a combo of sender names; its choice goes to existing boxes.
        ASSERT_TRUE(isField(carrier, carrier.senderName.field)) << label(carrier, "sender name");
        // An ordinary combo box is not enough: its items must be the sender names, as the choice
        // made here is what fills the targets.
        EXPECT_EQ(carrier.field(carrier.senderName.field)->items, ComboItems::SenderNames);
        for (const QString& target : carrier.senderName.targets)
            EXPECT_TRUE(isField(carrier, target)) << label(carrier, target);

        // A carrier may go without any of the three sources, so each is tested before it is
        // dereferenced. The flag false asks for a title.
        if (carrier.contentsPicker)
            expectRowSource(carrier, *carrier.contentsPicker, false);
        if (carrier.receiverPicker)
            expectRowSource(carrier, *carrier.receiverPicker, false);
        // The flag true asks for a key column among the selected columns, in place of a title.
        if (carrier.companyLookup)
            expectRowSource(carrier, *carrier.companyLookup, true);

        // Placeholders name existing boxes, each "#...#" once (a blank after it belongs to it), with
        // sound character ranges.
        QSet<QString> placeholderTexts;
        for (const Placeholder& p : carrier.placeholders) {
            // Only the closing # is looked for in the trimmed text; the opening one is tested on
            // the text as it stands, so a blank in front fails. The length rule refuses a bare
            // "##".
            const QString bare = p.text.trimmed();
            EXPECT_TRUE(bare.size() > 2 && p.text.startsWith(QLatin1Char('#')) && bare.endsWith(QLatin1Char('#')))
                << label(carrier, p.text);
            // Compared untrimmed, so "#数量#" and "#数量# " count as two different placeholders.
            EXPECT_FALSE(placeholderTexts.contains(p.text)) << label(carrier, p.text);
            placeholderTexts.insert(p.text);
            EXPECT_TRUE(isField(carrier, p.field)) << label(carrier, p.text);
            // Characters are counted from 1, and a lastChar of 0 means up to the end of the text.
            // So 17 to 32 and 1 to 0 are valid, while 17 to 16 is not.
            EXPECT_GE(p.firstChar, 1) << label(carrier, p.text);
            EXPECT_TRUE(p.lastChar == 0 || p.lastChar >= p.firstChar) << label(carrier, p.text);
        }

        // Names made from the carrier's.
        EXPECT_EQ(carrier.recordTable(), carrier.name);
        EXPECT_EQ(carrier.printModeColumn(), carrier.name);
        EXPECT_EQ(carrier.layoutTable(), carrier.name + QStringLiteral("XY"));
        EXPECT_EQ(carrier.templateFileName(), carrier.name + QStringLiteral("模板.docx"));
        // Position 0 is the XY column and the fields follow from 1. The gap between n + 1 and n +
        // 3 is the id column, so a column added to the layout table would shift these numbers.
        EXPECT_EQ(carrier.allupPosition(), int(carrier.fields.size()) + 1);
        EXPECT_EQ(carrier.allleftPosition(), int(carrier.fields.size()) + 3);
    }
}

// Pins one carrier to literal values, where the test above checks only relations between values. A
// deliberate change to this definition has to be made here too.
TEST(CarrierDefinition, YuantongAsDefined)
{
    const CarrierDefinition& c = carriers::圆通速递();
    EXPECT_EQ(c.name, QStringLiteral("圆通速递"));
    EXPECT_EQ(c.caption, QStringLiteral("圆通速递"));
    EXPECT_EQ(c.recordTable(), QStringLiteral("圆通速递"));
    EXPECT_EQ(c.layoutTable(), QStringLiteral("圆通速递XY"));
    EXPECT_EQ(c.templateFileName(), QStringLiteral("圆通速递模板.docx"));
    EXPECT_EQ(c.printingCaption(), QStringLiteral("圆通速递--->>正在后台打印中..."));
    EXPECT_EQ(c.printedCaption(), QStringLiteral("圆通速递--->>后台打印完成"));
    ASSERT_EQ(c.fields.size(), 28u);
    // 28 fields take positions 1 to 28, allup 29, id 30 and allleft 31.
    EXPECT_EQ(c.allupPosition(), 29);
    EXPECT_EQ(c.allleftPosition(), 31);
    EXPECT_EQ(c.picturePixels, QSize(774, 450));
    EXPECT_EQ(c.pictureBoxTwips, QSize(13215, 6795));

    QStringList receivers;
    QStringList combos;
    for (const WaybillField& f : c.fields) {
        if (sideOf(f.name) == Side::Receiver)
            receivers << f.name;
        if (f.kind == BoxKind::Combo)
            combos << f.box;
        // All 28 boxes being printed is what lets the print order be compared with the whole
        // layout order below.
        EXPECT_TRUE(f.stored && f.printed) << f.name.toStdString();
    }
    EXPECT_EQ(receivers,
        QStringList({ "sjname", "sjshi2", "sjdanwei", "sjshen", "sjshi1", "sjqu", "sjdizhi", "sjtel1", "sjtel2" }));
    EXPECT_EQ(combos, QStringList({ "Combo_JJname", "Combo_JJShen", "Text_sjdanwei", "Combo_sjshen" }));
    EXPECT_EQ(c.field(QStringLiteral("JJDizhi"))->kind, BoxKind::MultiLineText);
    EXPECT_EQ(c.field(QStringLiteral("sjdizhi"))->kind, BoxKind::MultiLineText);
    EXPECT_EQ(c.field(QStringLiteral("JJnum"))->initialText, QStringLiteral("1"));
    // Not simply the receiver's side: sjshen, sjshi1, sjqu and sjtel2 keep their contents, while
    // JJwuName and JJnum are emptied though they are not receiver boxes.
    EXPECT_EQ(
        c.clearedFields(), QStringList({ "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "JJwuName", "JJnum" }));
    EXPECT_EQ(c.position(QStringLiteral("jjbeizhu1")), 1);
    EXPECT_EQ(c.position(QStringLiteral("jjre")), 28);

    // The print order leaves the layout order only where the receiver company comes before the
    // sender's province, city and district.
    QStringList layoutOrder;
    for (const WaybillField& f : c.fields)
        layoutOrder << f.name;
    // The three slices cover all 28 names: 0 to 8 as laid out, 9 to 12 rearranged, and 13 to the
    // end as laid out again.
    EXPECT_EQ(c.printOrder.mid(0, 9), layoutOrder.mid(0, 9));
    EXPECT_EQ(c.printOrder.mid(9, 4), QStringList({ "sjdanwei", "JJShen", "JJShi", "jjqu" }));
    EXPECT_EQ(c.printOrder.mid(13), layoutOrder.mid(13));

    // The index is not the rank among the combo boxes: Combo_JJname comes first in the layout but
    // has proxy 1.
    EXPECT_EQ(c.proxyFor(QStringLiteral("JJname"))->index, 1);
    EXPECT_EQ(c.proxyFor(QStringLiteral("sjdanwei"))->hint, QStringLiteral("代单位名称框移动,关闭微调时还原"));
    EXPECT_EQ(provinceNames().size(), 31);
    EXPECT_EQ(provinceNames().front(), QStringLiteral("安徽"));
    EXPECT_EQ(provinceNames().back(), QStringLiteral("青海"));
    // More than the 28 boxes, because each of the two addresses is spread over three placeholders:
    // 28 + 2 + 2 = 32.
    EXPECT_EQ(c.placeholders.size(), 32u);
    EXPECT_EQ(c.placeholders.front().text, QStringLiteral("#备注1#"));
    EXPECT_EQ(c.placeholders.back().text, QStringLiteral("#收件人电话2#"));
    QStringList order;
    for (const Placeholder& p : c.placeholders)
        order << p.text;
    EXPECT_EQ(
        order.mid(9, 5), QStringList({ "#寄件区镇#", "#寄件地址1#", "#寄件地址2#", "#寄件地址3#", "#寄件人电话1#" }));
    EXPECT_EQ(
        order.mid(26, 5), QStringList({ "#收件区镇#", "#收件地址1#", "#收件地址2#", "#收件地址3#", "#收件人电话1#" }));
    EXPECT_EQ(QDate(2026, 3, 5).toString(c.dateBoxes[1].format), QStringLiteral("03"));
}

// The address pieces of the template count characters, not bytes, and a piece past the end is empty.
TEST(CarrierDefinition, PlaceholderPieces)
{
    // 43 characters, enough for the longest case of 40. Each is a single UTF-16 unit, so left()
    // and mid() can build the expected pieces by character.
    const QString chinese
        = QStringLiteral("上海市浦东新区世纪大道一百号金融中心二十八楼东侧三号门内第二间办公室旁边的收发室窗口处");
    struct Case {
        const char* name;
        QString text;
        QString first;
        QString second;
        QString third;
    };
    // The lengths sit on both sides of the piece limits at 16 and 32. The emoji takes two UTF-16
    // units, so cutting by units would put only 8 of the 17 into the first piece, where 16 are
    // expected.
    const Case cases[] = {
        { "16 characters fill the first piece only", chinese.left(16), chinese.left(16), "", "" },
        { "the 17th goes into the second piece", chinese.left(17), chinese.left(16), chinese.mid(16, 1), "" },
        { "32 characters leave the third empty", chinese.left(32), chinese.left(16), chinese.mid(16, 16), "" },
        { "characters 33 to 40 go into the third", chinese.left(40), chinese.left(16), chinese.mid(16, 16),
            chinese.mid(32, 8) },
        { "an emoji counts as one character", QStringLiteral("😀").repeated(17), QStringLiteral("😀").repeated(16),
            QStringLiteral("😀"), "" },
        { "empty", "", "", "", "" },
    };
    // The text is passed without its closing #, as the function appends the piece number and the #
    // itself.
    const std::vector<Placeholder> pieces = addressPlaceholders(QStringLiteral("#收件地址"), QStringLiteral("sjdizhi"));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2].text, QStringLiteral("#收件地址3#"));
    const Placeholder& first = pieces[0];
    const Placeholder& second = pieces[1];
    const Placeholder& third = pieces[2];
    for (const Case& c : cases) {
        EXPECT_EQ(placeholderValue(first, c.text), c.first) << c.name;
        EXPECT_EQ(placeholderValue(second, c.text), c.second) << c.name;
        EXPECT_EQ(placeholderValue(third, c.text), c.third) << c.name;
    }
    // The open range gives back the whole text, with the blanks around it kept.
    EXPECT_EQ(placeholderValue({ "#数量#", "JJnum", 1, 0 }, QStringLiteral(" 3 ")), QStringLiteral(" 3 "));
}

// The express menu and the records query enumerate the carriers: each carrier's tile stands in its
// place and opens that carrier, its radio lists its record table by its stored fields, and no two
// carriers share a tile or a radio; the menu's own entries follow the tiles.
TEST(CarrierDefinition, MenuAndRecordsQueryTakeEveryCarrierFromItsDefinition)
{
    const std::vector<ExpressMenuEntry> entries = expressMenuEntries();
    const std::vector<const CarrierDefinition*>& all = carriers::allCarriers();
    // Strictly more, since the menu has entries of its own after the tiles. It also keeps the
    // indexing below within the list, as a tile position is less than the number of carriers.
    ASSERT_GT(entries.size(), all.size());
    std::set<int> radios;
    for (const CarrierDefinition* c : all) {
        const int position = c->menuTile.position;
        // Checked before the cast: a negative position would turn into a huge size_t index.
        ASSERT_TRUE(position >= 0 && position < int(all.size())) << label(*c, "menu tile");
        const ExpressMenuEntry& entry = entries[size_t(position)];
        EXPECT_EQ(entry.index, position) << label(*c, "menu tile");
        // This is also what rules out shared tiles: an entry holds one carrier, so two carriers
        // with the same position could not both match.
        EXPECT_EQ(entry.carrier, c) << label(*c, "menu tile");
        EXPECT_EQ(entry.caption, c->name) << label(*c, "menu tile");
        EXPECT_EQ(entry.action, ExpressMenuAction::CarrierWindow) << label(*c, "menu tile");

        const RecordQueryLayout layout = recordQueryLayouts().at(size_t(c->records.radio));
        EXPECT_EQ(layout.recordTable, c->recordTable()) << label(*c, "records");
        EXPECT_EQ(queryCarrierName(c->records.radio), c->name) << label(*c, "records");
        // ASSERT, because front() on an empty list is undefined.
        ASSERT_FALSE(layout.selectList.isEmpty()) << label(*c, "records");
        EXPECT_EQ(layout.selectList.front(), QStringLiteral("jilutime")) << label(*c, "records");
        // Two time columns, then one per record column after jilutime.
        EXPECT_EQ(layout.columns.size(), size_t(layout.selectList.size()) + 1) << label(*c, "records");
        const QStringList stored = c->storedFields();
        // Skips jilutime, which is no field of the carrier. The check runs one way: a stored field
        // may be absent from the list, but a listed column must be stored.
        for (const QString& column : layout.selectList.mid(1))
            EXPECT_TRUE(stored.contains(column)) << label(*c, column);
        radios.insert(c->records.radio);
    }
    // Two carriers with one radio would collapse in the set and leave it smaller than the carrier
    // list.
    EXPECT_EQ(radios.size(), all.size());
    // The tiles fill places 0 to n - 1, so the menu's own entries start at n; they have no carrier
    // and must not ask for a carrier window.
    for (size_t i = all.size(); i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].carrier, nullptr) << i;
        EXPECT_NE(entries[i].action, ExpressMenuAction::CarrierWindow) << i;
    }
}
