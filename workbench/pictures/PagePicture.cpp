/*
 * Renders a page and its controls as one SVG picture, with disabled controls in grey. PageToSvg
 * walks the controls in index order; Place turns a control's container-relative twips into page
 * pixels and works out what its containers leave visible; PageWriter then draws it by its type
 * into the shared stream. Draw sets the grey state that the drawing methods and colour helpers
 * read, so those methods must be reached through Draw. WritePageSvg puts the same text in a file
 * and raises an error when the writing fails.
 */
#include "workbench/pictures/PagePicture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "host/MissingValues.h"
#include "platform/Error.h"
#include "platform/TextCase.h"
#include "workbench/controls/ControlText.h"
#include "workbench/controls/LabelControl.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"
#include "workbench/pictures/SvgPlot.h"
#include "workbench/pictures/XmlText.h"
#include "workbench/services/ShownValue.h"

namespace zuno::workbench {
namespace {

// An inch has 1440 twips and 96 pixels, hence 15.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kFontSize = 11;   // 8 point at 96 dpi
constexpr double kRowHeight = 17;  // grid rows and the grid's caption row
constexpr double kRowCaptionWidth = 28;
constexpr double kSettingLine = 18;
constexpr double kSettingColumn = 230;
constexpr int kMaxContainerDepth = 64;  // a container chain that loops is cut off here

constexpr const char* kText = "#000000";
constexpr const char* kGreyText = "#8d8d8d";
constexpr const char* kBorder = "#7a7a7a";
constexpr const char* kGreyBorder = "#b4b4b4";
constexpr const char* kFace = "#e4e4e4";

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double Right() const { return x + w; }
    double Bottom() const { return y + h; }
    // Written as a negation so that negative sizes, which Intersect gives for boxes that do not
    // meet, count as empty too.
    bool Empty() const { return !(w > 0 && h > 0); }
};

// Boxes that do not meet give a negative size: 0 to 10 against 20 to 30 starts at 20 and is -10
// wide. Check the result with Empty before using it.
Box Intersect(const Box& a, const Box& b) {
    const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::min(a.Right(), b.Right()) - x, std::min(a.Bottom(), b.Bottom()) - y};
}

// Touching edges count as inside, so a control that exactly fills its container needs no clip.
bool Inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

double Px(int32_t twips) { return twips / kTwipsPerPixel; }

std::string Num(double v) { return XmlText::Coordinate(v); }

// The panels' colours are BGR integers.
std::string Colour(int32_t bgr) {
    static const char* kHex = "0123456789abcdef";
    // Unsigned, so that shifting a negative colour brings in no sign bits. The low byte is red and
    // comes out first, and the top byte is dropped: 0xFF8000 gives "#0080ff".
    const auto v = static_cast<uint32_t>(bgr);
    std::string s = "#";
    for (int shift : {0, 8, 16}) {
        const uint32_t byte = (v >> shift) & 0xFF;
        s += kHex[byte >> 4];
        s += kHex[byte & 0xF];
    }
    return s;
}

// A rough width of the text in the picture's font, to place what follows it.
double TextWidth(const std::string& text, bool bold) {
    size_t glyphs = 0;
    // Counts the bytes that start a UTF-8 character and skips the continuation bytes, so a
    // two-byte letter is one glyph. Two glyphs in normal weight come to 2 * 11 * 0.55 = 12.1
    // pixels.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++glyphs;
    return static_cast<double>(glyphs) * kFontSize * (bold ? 0.6 : 0.55);
}

// SVG places text by its baseline, so it goes about a third of the font size below the middle of
// the box to look centred.
double Baseline(const Box& b) { return b.y + b.h / 2 + kFontSize * 0.36; }

// Names match without regard to case and the first match wins. A property that is not there gives
// an empty Variant, which Flag and Number turn into their default.
Variant Prop(const ControlBase& c, std::string_view name) {
    for (const auto& [n, v] : c.Properties())
        if (EqualsNoCase(n, name)) return v;
    return {};
}

bool Flag(const Variant& v, bool otherwise) {
    if (v.IsEmpty()) return otherwise;
    bool b = otherwise;
    // A value that does not convert is treated like a missing one, so one odd design property does
    // not stop the whole picture.
    if (TrapErrors([&] { b = v.AsBool(); }) != 0) return otherwise;
    return b;
}

int32_t Number(const Variant& v, int32_t otherwise) {
    if (v.IsEmpty()) return otherwise;
    int32_t n = otherwise;
    if (TrapErrors([&] { n = v.AsLong(); }) != 0) return otherwise;
    return n;
}

// Goes by the stored type, not the look: a text such as "12" is no number here and stays
// left-aligned.
bool IsNumber(const Variant& v) {
    return v.Type() == ValueType::Number || v.Type() == ValueType::Long;
}

// Where a control is on the page and whether a user sees and can use it.
struct Placement {
    Box box;       // absolute, in pixels
    Box clip;      // what its containers leave visible of the page
    bool visible;  // it and every container
    bool enabled;
};

// Collects the containers from the inside out, then walks them from the outside in, because a
// position is relative to the container around it. Offsets add up on the way: a control at 300
// twips in a container at 150 lands at 30 pixels. The clip shrinks with each container, and one
// hidden or disabled container hides or disables what it holds. The control's own box is not part
// of the clip.
Placement Place(const Control& c, const Box& page) {
    std::vector<ControlPtr> chain;
    for (ControlPtr p = c.Container(); p && chain.size() < kMaxContainerDepth; p = p->Container())
        chain.push_back(p);
    Placement at{{}, page, c.Visible(), c.Enabled()};
    double ox = 0, oy = 0;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Control& k = **it;
        const Box kb{ox + Px(k.Left()), oy + Px(k.Top()), Px(k.Width()), Px(k.Height())};
        at.clip = Intersect(at.clip, kb);
        ox = kb.x;
        oy = kb.y;
        at.visible = at.visible && k.Visible();
        at.enabled = at.enabled && k.Enabled();
    }
    at.box = {ox + Px(c.Left()), oy + Px(c.Top()), Px(c.Width()), Px(c.Height())};
    return at;
}

class PageWriter {
  public:
    // Keeps a reference to the stream, which must outlive the writer.
    PageWriter(std::ostringstream& out, char separator) : out_(out), separator_(separator) {}

    void Draw(const ControlPtr& control, const Placement& at) {
        if (Query<MenuItemControl>(control)) return;  // menus only show when they pop up
        // Set anew for each control before its drawing starts; otherwise the grey of the previous
        // control would carry over.
        grey_ = !at.enabled;
        out_ << "<g data-control=\"" << XmlText::Escape(Identity(*control)) << "\"";
        if (grey_) out_ << " data-disabled=\"true\"";
        out_ << ">\n";
        // The extra viewport is written only for a control that sticks out of its containers. It
        // must be closed before the group, as the elements have to nest.
        const bool clipped = !Inside(at.box, at.clip);
        if (clipped) OpenClip(at.clip);
        const Box& b = at.box;
        // The first type that matches draws the control, so the order matters for a control that
        // answers to more than one of them.
        if (auto panel = Query<PanelControl>(control))
            DrawPanel(*panel, b);
        else if (auto label = Query<LabelControl>(control))
            DrawLabel(*label, b);
        else if (auto entry = Query<QVEntryControl>(control))
            DrawEntry(*entry, b);
        else if (auto button = Query<QVPicButtonControl>(control))
            DrawButton(*button, b);
        else if (auto grid = Query<QVSpreadControl>(control))
            DrawGrid(*grid, b);
        else if (auto graph = Query<QVGraphControl>(control))
            DrawGraph(*graph, b);
        else if (auto inst = Query<UCZUNOPanel>(control))
            DrawInstrumentPanel(*inst, b);
        else
            DrawUnknown(*control, b);
        if (clipped) CloseClip();
        out_ << "</g>\n";
    }

  private:
    static std::string Identity(const Control& c) {
        // An index of 0 or more is added to the name, as in "Field(2)", which tells apart controls
        // that share a name; a negative index leaves the name alone.
        return c.Index() >= 0 ? c.Name() + "(" + std::to_string(c.Index()) + ")" : c.Name();
    }

    // A nested viewport whose view box is its own rectangle: what lies inside keeps page
    // coordinates and whatever leaves the rectangle is cut off, as a window clips its children.
    void OpenClip(const Box& b) {
        out_ << "<svg x=\"" << Num(b.x) << "\" y=\"" << Num(b.y) << "\" width=\"" << Num(b.w)
             << "\" height=\"" << Num(b.h) << "\" viewBox=\"" << Num(b.x) << " " << Num(b.y) << " "
             << Num(b.w) << " " << Num(b.h) << "\" overflow=\"hidden\">\n";
    }
    void CloseClip() { out_ << "</svg>\n"; }

    // A null stroke leaves the attribute out, so there is no border. Fill and stroke are written
    // as they stand and must be plain colour values.
    void Rect(const Box& b, const std::string& fill, const char* stroke, double radius = 0) {
        out_ << "<rect x=\"" << Num(b.x) << "\" y=\"" << Num(b.y) << "\" width=\"" << Num(b.w)
             << "\" height=\"" << Num(b.h) << "\" fill=\"" << fill << "\"";
        if (stroke) out_ << " stroke=\"" << stroke << "\"";
        if (radius > 0) out_ << " rx=\"" << Num(radius) << "\"";
        out_ << "/>\n";
    }

    void Line(double x1, double y1, double x2, double y2, const char* stroke) {
        out_ << "<line x1=\"" << Num(x1) << "\" y1=\"" << Num(y1) << "\" x2=\"" << Num(x2)
             << "\" y2=\"" << Num(y2) << "\" stroke=\"" << stroke << "\"/>\n";
    }

    enum class Anchor { Start, Middle, End };

    // With a width to fit, a text that would be wider is drawn smaller to fit it.
    void Text(double x, double y, const std::string& text, Anchor anchor = Anchor::Start,
              bool bold = false, double fitWidth = 0) {
        if (text.empty()) return;
        out_ << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\"";
        if (anchor == Anchor::Middle) out_ << " text-anchor=\"middle\"";
        if (anchor == Anchor::End) out_ << " text-anchor=\"end\"";
        if (bold) out_ << " font-weight=\"bold\"";
        // A smaller font rather than textLength, which not every renderer honours.
        if (fitWidth > 0 && TextWidth(text, bold) > fitWidth)
            out_ << " font-size=\"" << Num(kFontSize * fitWidth / TextWidth(text, bold)) << "\"";
        out_ << " fill=\"" << (grey_ ? kGreyText : kText) << "\">" << XmlText::Escape(text)
             << "</text>\n";
    }

    // Text inside a box, cut off at its edges, with a small margin; a caption that must fit
    // (a button's) is drawn smaller instead of being cut.
    void BoxText(const Box& b, const std::string& text, Anchor anchor, bool bold = false,
                 bool fit = false) {
        // An empty box would make an empty viewport, so nothing is written for it.
        if (text.empty() || b.Empty()) return;
        OpenClip(b);
        const double x = anchor == Anchor::Start ? b.x + 3
                         : anchor == Anchor::End ? b.Right() - 3
                                                 : b.x + b.w / 2;
        // The fit width leaves the 3 pixel margin on both sides. It is held at 1 or more because
        // Text takes 0 to mean no fitting.
        Text(x, Baseline(b), text, anchor, bold, fit ? std::max(1.0, b.w - 6) : 0);
        CloseClip();
    }

    const char* BorderColour() const { return grey_ ? kGreyBorder : kBorder; }
    const char* FieldFill() const { return grey_ ? "#f0f0f0" : "#ffffff"; }

    void DrawPanel(const PanelControl& panel, const Box& b) {
        // A missing BorderStyle counts as 0, no border.
        const bool border = Number(Prop(panel, "BorderStyle"), 0) != 0;
        Rect(b, Colour(panel.BackColor()), border ? BorderColour() : nullptr);
        Text(b.x + 6, b.y + kFontSize + 2, panel.Caption(), Anchor::Start, false);
    }

    // The text hangs from the top of the box with its baseline one font size down; it is not
    // wrapped, and what leaves the box is cut off.
    void DrawLabel(const LabelControl& label, const Box& b) {
        OpenClip(b);
        Text(b.x, b.y + kFontSize, label.Caption(), Anchor::Start,
             Flag(Prop(label, "FontBold"), false));
        CloseClip();
    }

    // Lays out caption, field and unit from left to right. The caption takes at most the whole
    // width; without a "labelwidth" it takes none and the field starts at the left edge.
    void DrawEntry(const QVEntryControl& entry, const Box& b) {
        const double captionWidth = std::min(b.w, Px(Number(Prop(entry, "labelwidth"), 0)));
        const bool bold = Flag(Prop(entry, "captionbold"), false);
        // The design key of the alignment is kept as set; either spelling counts.
        int32_t align = Number(Prop(entry, "captionalignment"), 0);
        // Zero stands for left as well as for not set, so the other spelling is asked in both
        // cases.
        if (align == 0) align = Number(Prop(entry, "captionalign"), 0);
        if (captionWidth > 0) {
            const Anchor anchor = align == 1   ? Anchor::End
                                  : align == 2 ? Anchor::Middle
                                               : Anchor::Start;
            const Box caption{b.x - 3, b.y, captionWidth, b.h};  // no margin on the left
            // A right-aligned caption ends 5 pixels before the field: 2 from the narrower box and
            // 3 from BoxText's margin.
            BoxText(anchor == Anchor::End ? Box{b.x, b.y, captionWidth - 2, b.h} : caption,
                    entry.Caption(), anchor, bold);
        }
        const double fieldLeft = b.x + captionWidth;
        // A check box shows neither text nor unit, so it is finished here.
        if (entry.CtrlType() == EntryCtrlType::kCheckBox) {
            DrawCheckBox(fieldLeft, b, Flag(entry.Value(), false));
            return;
        }
        const std::string unit = ShownValue::Unit(entry.Unit());
        const bool list = entry.CtrlType() == EntryCtrlType::kDropDown;
        const Variant value = entry.Value();
        const std::string text = ShownValue::Of(value, entry.OutFormat(), separator_);
        // Widths the design gives win; otherwise the unit takes what its text needs and the
        // field the rest, but never less than its value needs (the unit then moves right).
        const double unitWidth = Number(Prop(entry, "unitwidth"), 0) > 0
                                     ? Px(Number(Prop(entry, "unitwidth"), 0))
                                 : unit.empty() ? 0
                                                : TextWidth(unit, false) + 6;
        // Zero when the design gives no width. For a control 200 pixels wide with an 80 pixel
        // caption and the unit "nm", the unit takes 2 * 6.05 + 6 = 18.1 and the field gets the
        // other 101.9.
        double fieldWidth = Px(Number(Prop(entry, "entrywidth"), 0));
        if (!(fieldWidth > 0))
            fieldWidth = std::max(b.Right() - unitWidth - fieldLeft,
                                  TextWidth(text, false) + 8 + (list ? 15 : 0));
        const Box field{fieldLeft, b.y, std::max(12.0, fieldWidth), b.h};
        Rect(field, FieldFill(), BorderColour());
        Box textBox = field;
        // In a field of 20 pixels or less the arrow button is left out, as it would leave the
        // value almost no room.
        if (list && field.w > 20) {
            // The list's button, with its arrow.
            const Box button{field.Right() - 15, field.y + 1, 14, field.h - 2};
            textBox.w -= 15;
            Rect(button, kFace, nullptr);
            const double cx = button.x + 7, cy = button.y + button.h / 2;
            out_ << "<path d=\"M" << Num(cx - 3.5) << " " << Num(cy - 1.5) << " L" << Num(cx + 3.5)
                 << " " << Num(cy - 1.5) << " L" << Num(cx) << " " << Num(cy + 2) << " Z\" fill=\""
                 << (grey_ ? kGreyText : kText) << "\"/>\n";
        }
        // The text box is already narrowed by the list's button, so the value is not drawn under
        // the arrow. Only a real number in a numeric entry goes to the right.
        BoxText(textBox, text,
                IsNumber(value) && entry.CtrlType() == EntryCtrlType::kNumeric ? Anchor::End
                                                                               : Anchor::Start);
        // Placed after the field rather than at the control's right edge, so a field widened for
        // its value pushes the unit along.
        if (!unit.empty()) Text(field.Right() + 4, Baseline(b), unit);
    }

    void DrawCheckBox(double left, const Box& b, bool checked) {
        // At most 13 pixels, centred in the height: in a control 20 pixels high it starts 3.5
        // down.
        const double size = std::min(13.0, b.h);
        const Box box{left + 2, b.y + (b.h - size) / 2, size, size};
        Rect(box, FieldFill(), BorderColour());
        if (checked)
            out_ << "<path d=\"M" << Num(box.x + 2.5) << " " << Num(box.y + size / 2) << " L"
                 << Num(box.x + size * 0.42) << " " << Num(box.Bottom() - 3) << " L"
                 << Num(box.Right() - 2.5) << " " << Num(box.y + 3) << "\" fill=\"none\" stroke=\""
                 << (grey_ ? kGreyText : kText) << "\" stroke-width=\"1.8\"/>\n";
    }

    void DrawButton(const QVPicButtonControl& button, const Box& b) {
        Rect(b, grey_ ? "#eeeeee" : kFace, BorderColour(), 2);
        // Either offset above zero is taken as a sign of a picture, which is drawn as a plain
        // coloured square.
        const bool picture = button.PicLeft() > 0 || button.CaptionLeft() > 0;
        if (picture) {
            const double size = std::min(14.0, b.h - 4);
            Rect({b.x + Px(button.PicLeft()), b.y + (b.h - size) / 2, size, size},
                 grey_ ? "#c8c8c8" : "#6d8fc7", nullptr, 2);
        }
        // The 3 pixels taken off cancel BoxText's margin, so the caption starts exactly at
        // CaptionLeft; without an offset it is centred over the whole button.
        if (button.CaptionLeft() > 0)
            BoxText({b.x + Px(button.CaptionLeft()) - 3, b.y, b.w - Px(button.CaptionLeft()), b.h},
                    button.Caption(), Anchor::Start, false, true);
        else
            BoxText(b, button.Caption(), Anchor::Middle, false, true);
    }

    // Paints in layers: background, header, row numbers, selected row, then texts and lines. The
    // selection has to come before the cells or it would cover their text.
    void DrawGrid(const QVSpreadControl& grid, const Box& b) {
        const bool bold = Flag(Prop(grid, "captionbold"), false);
        Rect(b, FieldFill(), BorderColour());
        double x = b.x;
        const bool rowCaptions = Flag(Prop(grid, "rowcaptions"), false);
        const Box header{b.x, b.y, b.w, std::min(kRowHeight, b.h)};
        Rect(header, grey_ ? "#f4f4f4" : "#ececec", nullptr);
        // Whole rows that fit under the header: a height of 120 gives (120 - 17) / 17, so 6. A
        // grid lower than its header gives a negative number, which the next line turns into 0.
        const int32_t fit = static_cast<int32_t>(std::floor((b.h - kRowHeight) / kRowHeight));
        const int32_t rows = std::max(0, std::min(grid.RowCount(), fit));
        if (rowCaptions) {
            const double w = std::min(kRowCaptionWidth, b.w);
            Rect({x, b.y, w, b.h}, grey_ ? "#f4f4f4" : "#ececec", nullptr);
            for (int32_t r = 1; r <= rows; ++r)
                BoxText({x, b.y + r * kRowHeight, w, kRowHeight}, std::to_string(r),
                        Anchor::Middle);
            x += w;
            Line(x, b.y, x, b.Bottom(), kGreyBorder);
        }
        // Rows count from 1 and the header takes the place of row 0, so row r starts at r *
        // kRowHeight. A selected row below the last one drawn is not marked.
        if (grid.SelectedRow() >= 1 && grid.SelectedRow() <= rows)
            Rect({x, b.y + grid.SelectedRow() * kRowHeight, b.Right() - x, kRowHeight},
                 grey_ ? "#e8e8e8" : "#cce0ff", nullptr);
        for (int32_t c = 1; c <= grid.ColCount() && x < b.Right(); ++c) {
            // A hidden column is passed over without moving x, so the next one closes the gap.
            if (!grid.ColVisible(c)) continue;
            // May be null; the column then has no caption and an empty format, but its cells are
            // still drawn.
            const FieldDescPtr desc = grid.ColDesc(c);
            const double w = Px(grid.ColWidth(c));
            const std::string caption =
                desc ? ShownValue::Captioned(ShownValue::Name(desc->Name()), desc->Unit()) : "";
            BoxText({x, b.y, w, kRowHeight}, caption, Anchor::Middle, bold);
            const std::string format = desc ? desc->Format() : "";
            for (int32_t r = 1; r <= rows; ++r) {
                const Variant v = grid.Cell(c, r);
                BoxText({x, b.y + r * kRowHeight, w, kRowHeight},
                        ShownValue::Of(v, format, separator_),
                        IsNumber(v) ? Anchor::End : Anchor::Start);
            }
            x += w;
            Line(x, b.y, x, std::min(b.Bottom(), b.y + (rows + 1) * kRowHeight), kGreyBorder);
        }
        // One line more than there are rows, since the first closes the header. The lines end with
        // the last column or at the grid's edge, whichever comes first.
        for (int32_t r = 1; r <= rows + 1 && r * kRowHeight < b.h; ++r)
            Line(b.x, b.y + r * kRowHeight, std::min(x, b.Right()), b.y + r * kRowHeight,
                 kGreyBorder);
    }

    void DrawGraph(const QVGraphControl& graph, const Box& b) {
        // Below this size the graph's margins leave no room for the plot.
        if (b.w < 320 || b.h < 140) {
            Rect(b, "#ffffff", BorderColour());
            return;
        }
        // Moves the plot's origin to the control's corner; the group has to be closed after the
        // plot.
        out_ << "<g transform=\"translate(" << Num(b.x) << "," << Num(b.y) << ")\">\n";
        PlotLabels labels;
        labels.decimalSeparator = separator_;
        // The 15 is the same scale as kTwipsPerPixel; the two must stay equal or the plot would no
        // longer match the control's box.
        out_ << GraphToSvg(graph, labels, graph.Width() / 15, graph.Height() / 15);
        out_ << "</g>\n";
    }

    void DrawInstrumentPanel(const UCZUNOPanel& panel, const Box& b) {
        Rect(b, grey_ ? "#f6f6f6" : "#fbfbfb", BorderColour());
        const PropertyListPtr settings = panel.Settings();
        // Without settings the panel is just its empty frame.
        if (!settings) return;
        // At least 1, because it is a divisor below. A height of 200 gives 192 / 18, so 10 lines,
        // and setting 12 goes to the second line of the second column.
        const int32_t perColumn =
            std::max(1, static_cast<int32_t>(std::floor((b.h - 8) / kSettingLine)));
        for (int32_t i = 1; i <= settings->Count(); ++i) {
            const FieldDescPtr desc = settings->Desc(i);
            // The place comes from the index, so a setting without a description leaves its line
            // blank.
            if (!desc) continue;
            const int32_t column = (i - 1) / perColumn, line = (i - 1) % perColumn;
            const Box cell{b.x + 8 + column * kSettingColumn, b.y + 6 + line * kSettingLine,
                           kSettingColumn - 8, kSettingLine};
            // Columns only move to the right, so the settings that follow would lie outside as
            // well.
            if (cell.x >= b.Right()) break;
            const std::string name = desc->Name().empty() ? desc->ID() : desc->Name();
            std::string value = ShownValue::Of(settings->ItemValue(i), desc->Format(), separator_);
            if (!desc->Unit().empty()) value += " " + ShownValue::Unit(desc->Unit());
            // Name and value start 110 pixels apart, with BoxText's margin taken off both; a
            // longer name is cut off instead of running into the value.
            BoxText({cell.x - 3, cell.y, 110, cell.h}, name + ":", Anchor::Start, true);
            BoxText({cell.x + 107, cell.y, cell.w - 110, cell.h}, value, Anchor::Start);
        }
    }

    // A control of a type not handled above still shows its place and name, in a dashed outline
    // that Rect cannot draw.
    void DrawUnknown(const Control& c, const Box& b) {
        out_ << "<rect x=\"" << Num(b.x) << "\" y=\"" << Num(b.y) << "\" width=\"" << Num(b.w)
             << "\" height=\"" << Num(b.h) << "\" fill=\"none\" stroke=\"" << kGreyBorder
             << "\" stroke-dasharray=\"3 2\"/>\n";
        BoxText(b, c.Name(), Anchor::Start);
    }

    std::ostringstream& out_;
    char separator_;
    // Belongs to the control being drawn; Draw sets it.
    bool grey_ = false;
};

}  // namespace

std::string PageToSvg(const UserControl& page, char decimalSeparator) {
    // The page is the origin: its own Left and Top are not used, only its size.
    const Box pageBox{0, 0, Px(page.Width()), Px(page.Height())};
    std::ostringstream svg;
    // Keeps the digit grouping and decimal comma of a global locale out of the SVG; the user's
    // separator is for shown values only.
    svg.imbue(std::locale::classic());
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(pageBox.w) << "\" height=\""
        << Num(pageBox.h) << "\" viewBox=\"0 0 " << Num(pageBox.w) << " " << Num(pageBox.h)
        << "\" font-family=\"Tahoma, 'DejaVu Sans Condensed', sans-serif\" font-size=\""
        << Num(kFontSize) << "\">\n";
    svg << "<title>" << XmlText::Escape(page.Name()) << "</title>\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"#f0f0f0\"/>\n";
    PageWriter writer(svg, decimalSeparator);
    // Controls count from 1, and their order is the paint order: a later one covers an earlier one
    // where they overlap.
    for (int32_t i = 1; i <= page.ControlCount(); ++i) {
        const ControlPtr control = page.ControlAt(i);
        if (!control) continue;
        const Placement at = Place(*control, pageBox);
        // Also drops controls without a size and those that lie wholly outside their containers or
        // the page.
        if (!at.visible || Intersect(at.box, at.clip).Empty()) continue;
        writer.Draw(control, at);
    }
    svg << "</svg>\n";
    return svg.str();
}

void WritePageSvg(const UserControl& page, const std::string& path, char decimalSeparator) {
    // Built before the file is opened, so an error while drawing leaves an existing picture as it
    // was.
    const std::string text = PageToSvg(page, decimalSeparator);
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closed before the check, because buffered text may fail to reach the disk only at this
    // point.
    out.close();
    if (!out) Raise(ErrorNumbers::kPathFileAccessError, "Cannot write the picture " + path);
}

}  // namespace zuno::workbench
