/*
 * Receives the callbacks of liborcus's xlsx and ods readers and turns the first worksheet into a
 * WorkbookGrid of texts. FirstSheetFactory hands the reader its receivers; the first sheet's one
 * stores values, format indexes and shared string indexes in SheetValues, and the one for other
 * sheets drops what it gets. Cells become texts only after the reader is done: readZipSpreadsheet
 * then calls toGrid with the complete strings, number formats and date origin. The indexes handed
 * back for strings and cell formats are positions in these stores, so entries must keep the order
 * in which they came.
 */
#include "workbook/OrcusImport.h"

#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "workbook/CellName.h"
#include "workbook/NumberFormats.h"
#include "workbook/SheetValues.h"
#include "workbook/XlsxCellTypes.h"

namespace korslenta {

namespace {

namespace ss = orcus::spreadsheet;
using ss::col_t;
using ss::row_t;

// A cell refers to its text by position in strings, so entries are only added at the end and never
// moved. append stores each text it gets, repeats included, while add first looks for an earlier
// add of the same text.
class SharedStrings : public ss::iface::import_shared_strings {
public:
    std::vector<std::string> strings;

    size_t append(std::string_view s) override {
        strings.emplace_back(s);
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override {
        // strings.size() is the index the text will get if it is new: with 3 strings stored,
        // add("x") returns 3, and a second add("x") returns 3 again without storing it.
        const auto [it, inserted] = known_.try_emplace(std::string(s), strings.size());
        if (inserted) strings.emplace_back(s);
        return it->second;
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                ss::color_elem_t) override {}
    // Rich text comes in runs; only the characters matter here.
    void append_segment(std::string_view s) override { segments_.append(s); }
    size_t commit_segments() override {
        strings.push_back(std::move(segments_));
        // A moved-from string may hold anything, so it is cleared before the next run of segments.
        segments_.clear();
        return strings.size() - 1;
    }

private:
    std::unordered_map<std::string, size_t> known_;
    std::string segments_;
};

// Keeps of the styles only what tells dates from numbers: the number format of each cell format.
class NumberFormatStyles : public ss::iface::import_styles {
public:
    // Goes from the cell format's index to its number format id, and from there to a verdict. A
    // code the file gives for the id wins over the built-in meaning: id 14 redefined as "0.00" is
    // a number, and without a code it is a date. An index past the stored formats counts as no
    // date.
    bool isDateCellFormat(uint32_t xfIndex) const {
        if (xfIndex >= xfNumberFormats_.size()) return false;
        const size_t id = xfNumberFormats_[xfIndex];
        if (const auto code = codes_.find(id); code != codes_.end())
            return code->second != "General" && isDateFormatCode(code->second);
        return isBuiltinDateFormat(static_cast<unsigned>(id));
    }

    void set_number_format_count(size_t) override {}
    void set_number_format_identifier(size_t id) override { formatId_ = id; }
    void set_number_format_code(std::string_view s) override { formatCode_ = s; }
    // The id and the code are set by the calls before this one; the value returned is the running
    // number of the entry, not its id. A repeated id replaces the earlier code.
    size_t commit_number_format() override {
        codes_[formatId_] = formatCode_;
        formatCode_.clear();
        return numberFormatCount_++;
    }
    void set_xf_number_format(size_t index) override { xfNumberFormat_ = index; }
    size_t commit_cell_xf() override {
        xfNumberFormats_.push_back(xfNumberFormat_);
        // Back to 0, so that a cell format that names no number format does not inherit the one
        // before it.
        xfNumberFormat_ = 0;
        return xfNumberFormats_.size() - 1;
    }
    // Style formats and dxf entries share the pending xfNumberFormat_ with cell formats. Their
    // number is discarded: stored, it would shift the indexes of the cell formats, and left
    // pending, it would leak into the next one.
    size_t commit_cell_style_xf() override {
        xfNumberFormat_ = 0;
        return styleXfCount_++;
    }
    size_t commit_dxf() override {
        xfNumberFormat_ = 0;
        return dxfCount_++;
    }

    // Everything else about looks is of no use to the import.
    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(ss::underline_t) override {}
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                  ss::color_elem_t) override {}
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                        ss::color_elem_t) override {}
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    // The commits of unused parts keep only a count, so each still returns a new index, from 0 up.
    size_t commit_font() override { return fontCount_++; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t) override {}
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                           ss::color_elem_t) override {}
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                           ss::color_elem_t) override {}
    size_t commit_fill() override { return fillCount_++; }
    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t,
                          ss::color_elem_t, ss::color_elem_t) override {}
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return borderCount_++; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return protectionCount_++; }
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return cellStyleCount_++; }

private:
    std::unordered_map<size_t, std::string> codes_;
    std::vector<size_t> xfNumberFormats_;
    size_t formatId_ = 0;
    std::string formatCode_;
    size_t xfNumberFormat_ = 0;
    size_t numberFormatCount_ = 0, styleXfCount_ = 0, dxfCount_ = 0, fontCount_ = 0, fillCount_ = 0,
           borderCount_ = 0, protectionCount_ = 0, cellStyleCount_ = 0;
};

// Formula cells arrive with their cached result, which is what the cell shows.
class FormulaResults : public ss::iface::import_formula {
public:
    explicit FormulaResults(SheetValues& values) : values_(values) {}

    void set_position(row_t row, col_t col) override {
        row_ = row;
        col_ = col;
        // Stands unless a set_result call follows, so a formula without a stored result is
        // committed as refused and not with whatever the previous commit left in result_.
        result_ = SheetValues::Refused{"a formula without a cached result"};
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override { result_ = std::string(value); }
    void set_result_value(double value) override { result_ = value; }
    void set_result_bool(bool value) override { result_ = value; }
    void set_result_empty() override { result_ = SheetValues::Empty{}; }
    void commit() override { values_.set(row_, col_, std::move(result_)); }

private:
    SheetValues& values_;
    row_t row_ = 0;
    col_t col_ = 0;
    SheetValues::Value result_;
};

// Stores what the reader reports for the first worksheet, by row and column. formulas_ keeps a
// reference to the values of this same object, so a sheet must stay where it was built; a copy
// would write its formula results into the original.
class CollectedSheet : public ss::iface::import_sheet {
public:
    SheetValues values;

    CollectedSheet() : formulas_(values) {}

    ss::iface::import_formula* get_formula() override { return &formulas_; }
    void set_auto(row_t row, col_t col, std::string_view s) override {
        values.set(row, col, std::string(s));
    }
    void set_string(row_t row, col_t col, ss::string_id_t index) override {
        // Only the index is kept, as the text is looked up once the whole string list is handed to
        // toGrid.
        values.set(row, col, SheetValues::SharedText{index});
    }
    void set_value(row_t row, col_t col, double value) override { values.set(row, col, value); }
    void set_bool(row_t row, col_t col, bool value) override { values.set(row, col, value); }
    void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute,
                       double second) override {
        // Splits the seconds for QTime, which takes whole numbers: 30.25 becomes 30 s and 250 ms.
        // Fractions of a millisecond are cut off.
        const int wholeSeconds = static_cast<int>(second);
        const int ms = static_cast<int>((second - wholeSeconds) * 1000);
        values.set(
            row, col,
            SheetValues::DateTime{QDate(year, month, day), QTime(hour, minute, wholeSeconds, ms)});
    }
    void set_format(row_t row, col_t col, size_t xfIndex) override {
        // The index says nothing about dates until the styles are known, so it is kept for the
        // cell and judged by isDateCellFormat at the end.
        values.setFormat(row, col, static_cast<uint32_t>(xfIndex));
    }
    // Range formats cover whole rows or columns of empty cells; values never come that way.
    void set_format(row_t, col_t, row_t, col_t, size_t) override {}
    void fill_down_cells(row_t, col_t, row_t) override {}
    ss::range_size_t get_sheet_size() const override { return {kWorksheetRows, kWorksheetCols}; }

private:
    FormulaResults formulas_;
};

// Every sheet after the first is read by the parser but kept nowhere.
class IgnoredSheet : public ss::iface::import_sheet {
public:
    void set_auto(row_t, col_t, std::string_view) override {}
    void set_string(row_t, col_t, ss::string_id_t) override {}
    void set_value(row_t, col_t, double) override {}
    void set_bool(row_t, col_t, bool) override {}
    void set_date_time(row_t, col_t, int, int, int, int, int, double) override {}
    void set_format(row_t, col_t, size_t) override {}
    void set_format(row_t, col_t, row_t, col_t, size_t) override {}
    void fill_down_cells(row_t, col_t, row_t) override {}
    ss::range_size_t get_sheet_size() const override { return {kWorksheetRows, kWorksheetCols}; }
};

class DateOrigin : public ss::iface::import_global_settings {
public:
    // Stands when the file sets no origin. Day 61 counted from here is 1 March 1900, as in Excel,
    // whose day count includes a 29 February 1900 that never was; hence 30 December and not 31.
    QDate origin{1899, 12, 30};

    void set_origin_date(int year, int month, int day) override {
        origin = QDate(year, month, day);
    }
    void set_default_formula_grammar(ss::formula_grammar_t grammar) override { grammar_ = grammar; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return grammar_; }
    void set_character_set(orcus::character_set_t) override {}

private:
    ss::formula_grammar_t grammar_ = ss::formula_grammar_t::unknown;
};

// The readers hand cell addresses ("A1", "B2:H9") to be resolved by the receiver.
class A1References : public ss::iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view address) override {
        ss::src_address_t result{0, 0, 0};
        const CellAddress cell = parseCellAddress(address);
        result.row = cell.row;
        result.column = cell.col;
        return result;
    }
    ss::src_range_t resolve_range(std::string_view range) override {
        // A lone address makes a range of one cell, both ends the same; "B2:H9" is cut at the
        // colon into B2 and H9.
        const size_t colon = range.find(':');
        if (colon == std::string_view::npos) {
            const ss::src_address_t cell = resolve_address(range);
            return {cell, cell};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

// Owns the receivers and gives the reader plain pointers to them, so it has to outlive the
// reader's work.
class FirstSheetFactory : public ss::iface::import_factory {
public:
    CollectedSheet first;
    SharedStrings strings;
    NumberFormatStyles styles;
    DateOrigin settings;

    ss::iface::import_global_settings* get_global_settings() override { return &settings; }
    ss::iface::import_shared_strings* get_shared_strings() override { return &strings; }
    ss::iface::import_styles* get_styles() override { return &styles; }
    ss::iface::import_reference_resolver* get_reference_resolver(
        ss::formula_ref_context_t) override {
        return &references_;
    }
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override {
        // The name is kept so that a later lookup by name can find the first sheet; get_sheet
        // turns that name into 0 and any other into 1, which stands for whichever ignored sheet is
        // meant.
        if (index == 0) firstName_ = name;
        return get_sheet(index);
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override {
        return get_sheet(name == firstName_ ? 0 : 1);
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override {
        return index == 0 ? static_cast<ss::iface::import_sheet*>(&first) : &ignored_;
    }
    void finalize() override {}

private:
    IgnoredSheet ignored_;
    A1References references_;
    std::string firstName_;
};

}  // namespace

WorkbookGrid readZipSpreadsheet(std::string_view content, ZipSpreadsheetKind kind,
                                const ValueTextFormat& format) {
    FirstSheetFactory factory;
    if (kind == ZipSpreadsheetKind::Xlsx) {
        orcus::orcus_xlsx reader(&factory);
        reader.read_stream(content);
        // The reader passes over error values and boolean formula results without a word; the
        // sheet's own cell types fill them in.
        applyXlsxCellTypes(content, factory.first.values);
    } else {
        orcus::orcus_ods reader(&factory);
        reader.read_stream(content);
    }
    // Converted in the same order, one QString for each stored string, so a SharedText index
    // points to the same text here.
    std::vector<QString> strings;
    strings.reserve(factory.strings.strings.size());
    for (const std::string& s : factory.strings.strings)
        strings.push_back(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
    const NumberFormatStyles& styles = factory.styles;
    return factory.first.values.toGrid(
        format, factory.settings.origin,
        [&styles](uint32_t xf) { return styles.isDateCellFormat(xf); }, strings);
}

}  // namespace korslenta
