/*
 * Formats analysis results as CSV text, either as a tidy table with one row per value or as a wide
 * table with one column per name. Tidy rows go through AppendLine whether they are built in memory
 * by TidyText or collected in TidyRows. The latter gathers text in pending_, moves it to a scratch
 * file in large pieces, and WriteTidy later streams it behind the header into the target file.
 * Header and column row come first in both layouts.
 */
#include "workbench/analysis/CsvExport.h"

#include <cmath>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"

namespace zuno::workbench::analysis::CsvExport {
namespace {

constexpr const char* kEnd = "\r\n";

// A "#" is quoted too: readers told to skip comment lines ("#") would take a row starting with
// it for one, and some cut a line at any "#" outside quotes.
bool NeedsQuotes(const std::string& text) {
    // One pass over the text: every row asks it of its sample and result names.
    for (char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n' || c == '#') return true;
    return false;
}

// A header value on one line: line breaks would end the comment.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string Header(const HeaderLines& header) {
    std::string out;
    for (const auto& [name, value] : header)
        out += "# " + OneLine(name) + ": " + OneLine(value) + kEnd;
    return out;
}

// Infinities are left out like NaN, so the field stays empty while its comma still holds the
// column's place.
void AppendNumber(std::string& out, double value) {
    if (std::isfinite(value)) out += NumberText::Shortest(value);
}

std::string Row(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += Field(fields[i]);
    }
    return out + kEnd;
}

}  // namespace

// The text 5" cell, A becomes "5"" cell, A", while a text without special characters is returned
// as it is.
std::string Field(const std::string& text) {
    if (!NeedsQuotes(text)) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Number(double value) {
    std::string text;
    AppendNumber(text, value);
    return text;
}

namespace {

// These columns must keep the order in which AppendLine writes the fields, as nothing else ties
// the two together.
std::string TidyHead(const HeaderLines& header, const std::string& axisName) {
    return Header(header) + Row({"sample", "result", axisName, "wavelength", "value", "unit",
                                 "ci95_low", "ci95_high", "status"});
}

// A row appended as it is formatted, without a text for each field on the way: a day of
// scans makes millions of rows.
void AppendText(std::string& out, const std::string& text) {
    if (NeedsQuotes(text))
        out += Field(text);
    else
        out += text;
}

void AppendLine(std::string& out, const TidyRow& r) {
    AppendText(out, r.sample);
    out += ',';
    AppendText(out, r.result);
    out += ',';
    AppendNumber(out, r.axis);
    out += ',';
    AppendNumber(out, r.wavelength);
    out += ',';
    AppendNumber(out, r.value);
    out += ',';
    AppendText(out, r.unit);
    out += ',';
    AppendNumber(out, r.low);
    out += ',';
    AppendNumber(out, r.high);
    out += ',';
    AppendText(out, r.status);
    out += kEnd;
}

// 1,048,576 bytes: the fill level at which pending rows go to the scratch file, and the size of
// the buffer they are read back with.
constexpr size_t kPiece = 1 << 20;

[[noreturn]] void ScratchFailed(const char* what) {
    Raise(ErrorNumbers::kPathFileAccessError,
          std::string("the results table's scratch file: cannot be ") + what);
}

}  // namespace

TidyRows::TidyRows() : scratch_(std::tmpfile()) {
    if (!scratch_) ScratchFailed("created");
}

// Writes happen only once a piece is full, so the last rows usually remain in pending_ and a full
// disk may show up many rows after the one that no longer fits.
void TidyRows::push_back(const TidyRow& row) {
    AppendLine(pending_, row);
    ++count_;
    if (pending_.size() < kPiece) return;
    if (std::fwrite(pending_.data(), 1, pending_.size(), scratch_.get()) != pending_.size())
        ScratchFailed("written");
    pending_.clear();
}

// Gives the scratch file's text first and the pending rows last, which keeps the order of
// push_back. Pieces are cut by size, so one may end in the middle of a row, and the last may be
// empty.
void TidyRows::ForEachPiece(const std::function<void(std::string_view)>& take) const {
    // Buffered output has to be flushed before the stream changes from writing to reading.
    if (std::fflush(scratch_.get()) != 0) ScratchFailed("written");
    std::rewind(scratch_.get());
    std::string piece(kPiece, '\0');
    for (;;) {
        const size_t n = std::fread(piece.data(), 1, piece.size(), scratch_.get());
        if (n > 0) take(std::string_view(piece.data(), n));
        // A short read means the end of the file or an error, which ferror tells apart after the
        // loop. When the text ends exactly on a piece boundary, one more read returns 0 and hands
        // nothing over.
        if (n < piece.size()) break;
    }
    if (std::ferror(scratch_.get())) ScratchFailed("read");
    // Back to the end, so that rows pushed after this pass are appended and do not overwrite
    // earlier ones.
    std::fseek(scratch_.get(), 0, SEEK_END);
    take(pending_);
}

std::string TidyText(const HeaderLines& header, const std::string& axisName,
                     const std::vector<TidyRow>& rows) {
    std::string out = TidyHead(header, axisName);
    for (const TidyRow& r : rows) AppendLine(out, r);
    return out;
}

void WriteTidy(const std::string& path, const HeaderLines& header, const std::string& axisName,
               const TidyRows& rows) {
    // The rows are streamed piece by piece, so the whole table is never held in memory.
    AtomicFile::ReplaceInPieces(path, [&](const AtomicFile::PieceWriter& write) {
        write(TidyHead(header, axisName));
        rows.ForEachPiece(write);
    });
}

std::string WideText(const HeaderLines& header, const std::string& keyName,
                     const std::vector<double>& keys, const std::vector<std::string>& names,
                     const std::vector<std::vector<double>>& columns) {
    std::string out = Header(header);
    std::vector<std::string> fields{keyName};
    fields.insert(fields.end(), names.begin(), names.end());
    out += Row(fields);
    // The keys decide the number of rows: a shorter column is padded with empty fields, and values
    // beyond the last key are not written.
    for (size_t i = 0; i < keys.size(); ++i) {
        fields = {Number(keys[i])};
        for (const auto& column : columns)
            fields.push_back(i < column.size() ? Number(column[i]) : "");
        out += Row(fields);
    }
    return out;
}

}  // namespace zuno::workbench::analysis::CsvExport
