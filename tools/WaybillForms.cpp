// Draws each carrier's waybill form: the form's own labels, the lines the boxes stand on and the
// frames round the sender, the receiver, the goods and the signature, all fitted to the boxes the
// carrier's window places on the picture. A label goes left of its box, else above it; a frame
// is drawn only where its lines cross no label and no box; the form ends left of the print-mode
// panel. Beside each picture it writes the carrier's word-processor template, each placeholder at
// its box. Run by hand after a box moves or a carrier is added; pictures and templates are checked
// in, and a test holds every shipped template to the one this writes.

#include "platform/Geometry.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/CarrierDefinition.h"
#include "waybill/carriers/Carriers.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <optional>
#include <vector>

namespace {

using waybill::CarrierDefinition;

// The print-mode panel's left edge on the picture, in twips: the form ends two pixels before it.
constexpr int PrintModePanelLeftTwips = 11640;
const QColor Paper(254, 252, 244);
const QColor Ink(170, 32, 32);

enum class Side { Before, After, None };

struct FormLabel {
    QString text;
    Side side = Side::Before;
};

// The form's label of each box. The remark lines after the first and the telephone number
// (after its area code) carry none of their own.
FormLabel labelOf(const QString& field, const CarrierDefinition& carrier)
{
    const bool areaCodes = carrier.field(QStringLiteral("JJTel2")) || carrier.field(QStringLiteral("sjtel2"));
    static const QHash<QString, QString> before = {
        { "jjbeizhu1", "备注" },
        { "JJname", "寄件人姓名" },
        { "JJDanwei", "单位名称" },
        { "JJDizhi", "地址" },
        { "JJTel2", "号码" },
        { "jjyoubian", "邮编" },
        { "JJShen", "省" },
        { "JJShi", "市" },
        { "jjqu", "区" },
        { "jjyonghucode", "用户代码" },
        { "jjjingbanren", "经办人" },
        { "JJshifaDi", "始发地" },
        { "sjname", "收件人姓名" },
        { "sjdanwei", "单位名称" },
        { "sjdizhi", "地址" },
        { "sjtel2", "号码" },
        { "sjyoubian", "邮编" },
        { "sjshen", "省" },
        { "sjshi1", "市" },
        { "sjqu", "区" },
        { "sjshi2", "目的地" },
        { "JJwuName", "内件品名" },
        { "JJnum", "数量" },
        { "jjqianname", "寄件人签名" },
    };
    static const QHash<QString, QString> after = { { "jjnian", "年" }, { "jjyue", "月" }, { "jjre", "日" } };
    if (field == QLatin1String("JJTel1") || field == QLatin1String("sjtel1"))
        return { areaCodes ? QStringLiteral("区号") : QStringLiteral("电话"), Side::Before };
    if (const auto it = before.constFind(field); it != before.cend())
        return { *it, Side::Before };
    if (const auto it = after.constFind(field); it != after.cend())
        return { *it, Side::After };
    return { {}, Side::None };
}

// The boxes a frame is drawn round.
const std::vector<std::pair<const char*, QStringList>>& frameGroups()
{
    static const std::vector<std::pair<const char*, QStringList>> groups = {
        { "sender",
            { "JJname", "JJDanwei", "JJDizhi", "JJTel1", "JJTel2", "jjyoubian", "JJShen", "JJShi", "jjqu",
                "jjyonghucode", "jjjingbanren" } },
        { "receiver",
            { "sjname", "sjdanwei", "sjdizhi", "sjtel1", "sjtel2", "sjyoubian", "sjshen", "sjshi1", "sjqu" } },
        { "route", { "JJshifaDi", "sjshi2" } },
        { "goods", { "JJwuName", "JJnum" } },
        { "signature", { "jjqianname", "jjnian", "jjyue", "jjre" } },
    };
    return groups;
}

QRect pixels(const waybill::BoxGeometry& g) { return platform::twipsRect(g.left, g.top, g.width, g.height); }

bool crossesAny(const QRect& r, const std::vector<QRect>& taken)
{
    for (const QRect& t : taken)
        if (r.intersects(t))
            return true;
    return false;
}

// True when a frame line of `frame` runs through `r` (neither wholly inside nor wholly outside).
bool cuts(const QRect& frame, const QRect& r)
{
    return frame.intersects(r) && !frame.adjusted(1, 1, -1, -1).contains(r);
}

QImage drawForm(const CarrierDefinition& carrier)
{
    const int width = platform::twipsToPx(PrintModePanelLeftTwips) - 2;
    int height = carrier.picturePixels.height();
    std::vector<QRect> boxes;
    QHash<QString, QRect> boxOf;
    for (const waybill::WaybillField& f : carrier.fields) {
        const QRect r = pixels(f.design);
        boxes.push_back(r);
        boxOf.insert(f.name, r);
        height = std::max(height, r.bottom() + 12);
    }
    for (const waybill::ExtraControl& extra : carrier.extraControls)
        boxes.push_back(pixels(extra.design));
    const QRect page(0, 0, width, height);

    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    QFont titleFont(font);
    titleFont.setPixelSize(20);

    // What may not lie under a label: every box with the line under it, and the labels placed.
    std::vector<QRect> taken;
    for (const QRect& b : boxes)
        taken.push_back(b.adjusted(-1, -1, 1, 3));
    const QRect inner = page.adjusted(6, 6, -6, -6);

    struct Placed {
        QString field;
        QString text;
        QRect rect;
    };
    std::vector<Placed> labels;
    auto place = [&](const QString& field, const QString& text, const QRect& box, Side side) {
        const int w = metrics.horizontalAdvance(text) + 2;
        const int h = metrics.height();
        const int lineMiddle = box.top() + std::min(box.height(), 20) / 2;
        std::vector<QRect> tries;
        if (side == Side::After) {
            // A date part whose next box follows closely: its unit fits the gap without padding,
            // a little lower where the box above reaches down, or stands over the box's end, where
            // it still reads with the box; never under the box, where it reads with the line below.
            const int tight = w - 2;
            for (int lower : { 0, 2, 4, 6 }) {
                tries.push_back(QRect(box.right() + 3, lineMiddle - h / 2 + lower, w, h));
                tries.push_back(QRect(box.right() + 2, lineMiddle - h / 2 + lower, tight, h));
            }
            tries.push_back(QRect(box.right() + 1 - tight, box.top() - 1 - h, tight, h));
            for (int right : { 2, 4, 6, 8, 10 })
                tries.push_back(QRect(box.right() + right, box.top() - 1 - h, tight, h));
            tries.push_back(QRect(box.right() + 2, box.top() - h / 2, tight, h));
        } else {
            for (int lower : { 0, 2, 4 })
                tries.push_back(QRect(box.left() - 3 - w, lineMiddle - h / 2 + lower, w, h));
            tries.push_back(QRect(box.left(), box.top() - 1 - h, w, h));
            tries.push_back(QRect(box.left() - w, box.top() - 1 - h, w, h));
            tries.push_back(QRect(box.right() + 3, lineMiddle - h / 2, w, h));
        }
        tries.push_back(QRect(box.left(), box.bottom() + 4, w, h));
        for (const QRect& r : tries) {
            if (inner.contains(r) && !crossesAny(r, taken)) {
                labels.push_back({ field, text, r });
                taken.push_back(r.adjusted(-1, 0, 1, 0));
                return;
            }
        }
        QTextStream(stderr) << carrier.name << ": no room for the label " << text << " of " << field << '\n';
    };
    for (const waybill::WaybillField& f : carrier.fields) {
        const FormLabel label = labelOf(f.name, carrier);
        if (label.side != Side::None)
            place(f.name, label.text, boxOf.value(f.name), label.side);
    }
    const QString title = carrier.name + QStringLiteral("  快递运单");
    std::optional<QRect> titleRect;
    {
        const QFontMetrics titleMetrics(titleFont);
        const QSize size(titleMetrics.horizontalAdvance(title) + 2, titleMetrics.height());
        for (int top = 6; top + size.height() < height / 3 && !titleRect; top += 2)
            for (int left : { 12, width - 12 - size.width() })
                if (!titleRect && !crossesAny(QRect(QPoint(left, top), size), taken))
                    titleRect = QRect(QPoint(left, top), size);
        if (titleRect)
            taken.push_back(*titleRect);
    }

    // A frame round each group whose lines cross nothing; first close round it, then looser.
    std::vector<QRect> frames;
    for (const auto& [group, fields] : frameGroups()) {
        QRect members;
        for (const QString& field : fields) {
            if (!boxOf.contains(field))
                continue;
            members |= boxOf.value(field).adjusted(0, 0, 0, 3);
            for (const Placed& l : labels)
                if (l.field == field)
                    members |= l.rect;
        }
        if (members.isNull())
            continue;
        for (int padding : { 8, 6, 10, 4, 12, 3 }) {
            const QRect frame = members.adjusted(-padding, -padding, padding, padding);
            bool clear = inner.contains(frame);
            for (const QRect& t : taken)
                clear = clear && !cuts(frame, t);
            for (const QRect& other : frames)
                clear = clear && !frame.intersects(other);
            if (clear) {
                frames.push_back(frame);
                break;
            }
        }
    }

    QImage image(page.size(), QImage::Format_RGB32);
    image.fill(Paper);
    QPainter p(&image);
    p.setPen(QPen(Ink, 2));
    p.drawRect(page.adjusted(2, 2, -3, -3));
    p.setPen(QPen(Ink, 1));
    for (const QRect& frame : frames)
        p.drawRect(frame);
    // The line a box stands on, except where the next box down covers it.
    for (const waybill::WaybillField& f : carrier.fields) {
        const QRect b = boxOf.value(f.name);
        const int y = b.bottom() + 2;
        for (int x = b.left(); x <= b.right(); ++x) {
            bool covered = false;
            for (const QRect& other : boxes)
                covered = covered || other.contains(x, y);
            if (!covered)
                p.drawPoint(x, y);
        }
    }
    p.setFont(font);
    for (const Placed& l : labels)
        p.drawText(l.rect, Qt::AlignLeft | Qt::AlignVCenter, l.text);
    if (titleRect) {
        p.setFont(titleFont);
        p.drawText(*titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: waybill_forms <resources folder>: writes waybill/<carrier>.png and "
                               "<carrier>模板.docx there\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const CarrierDefinition* carrier : waybill::carriers::allCarriers()) {
        const QImage form = drawForm(*carrier);
        const QString picture = folder.filePath(carrier->pictureFileName());
        if (!form.save(picture)) {
            QTextStream(stderr) << "cannot write " << picture << '\n';
            return 1;
        }
        QTextStream(stdout) << picture << ' ' << form.width() << 'x' << form.height() << '\n';
        const QString document = folder.filePath(carrier->templateFileName());
        try {
            waybill::writeWaybillTemplate(*carrier, document);
        } catch (const std::exception& error) {
            QTextStream(stderr) << "cannot write " << document << ": " << error.what() << '\n';
            return 1;
        }
        QTextStream(stdout) << document << '\n';
    }
    return 0;
}
