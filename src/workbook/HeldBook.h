#pragma once
// A workbook's cells held by the record walk (BiffCells.h) where the stored results of some of its
// formulas are not to be believed (WriterMarks.h: LibreOffice, which saves a formula's text result
// as 0; a writer that computes no formula; Apache POI unevaluated; a save before recalculating):
// the workbook as the computation of formulas sees it (FormulaCompute.h), and the cells handed on
// once the formulas are computed.
//
// The walk hands every cell, and each worksheet's SHRFMLA, ARRAY and TABLE records, to a HeldBook
// in place of its sink; Give then computes each formula whose stored result is not to be believed
// and hands every sheet and cell on to the sink, in the order the walk read them, as the walk
// would have: a computed formula gives its value (a number as its number, never a date's text), a
// formula that cannot be computed is a cell without its result, which says why
// (ResultCell::Kind::NoResult). Every other cell is handed on as the walk read it, so that a
// workbook without such a formula gives the cells that the walk gives without holding them.
//
// What it holds is what the file holds: a few words a cell (its value and place, a text once
// however many cells show it), a formula's expression and a shared formula's as views of the
// stream, which outlives the HeldBook. The computation reads only these, within its work budget.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BiffCells.h"
#include "FormulaCompute.h"
#include "WriterMarks.h"

namespace workbook::biff {

// What the globals say of the sheets that 3-D references name (BIFF8): each SUPBOOK record, in
// their order, and whether it is this workbook's own (kSupBookOwnSheets); the EXTERNSHEET record's
// bytes with its CONTINUE records'.
struct SheetLinks {
    std::vector<bool> ownBooks;
    std::string externSheet;
};

class HeldBook final : public CellSink, private formula::Book {
public:
    // A workbook of `sheetCount` BOUNDSHEET records; `codePage` for BIFF5 texts; `streamBytes`, the
    // size of its workbook stream, sets the computation's work budget.
    HeldBook(bool biff8, uint16_t codePage, uint32_t sheetCount, SheetLinks links, uint64_t streamBytes);
    ~HeldBook() override;
    HeldBook(const HeldBook&) = delete;
    HeldBook& operator=(const HeldBook&) = delete;

    // The place in the BOUNDSHEET list of the sheet whose cells come next (before its Sheet).
    void NextSheet(uint32_t place) { nextPlace_ = place; }
    void Sheet(std::string_view utf8Name) override;
    void Cell(const ResultCell& cell) override;
    // A SHRFMLA record, and an ARRAY or TABLE record, of the sheet being read (`body`, a view of
    // the stream). One cut short names nothing: a formula of its range holds no result.
    void SharedFormula(std::string_view body);
    void ArrayFormula(std::string_view body);

    // Computes each formula whose stored result `results` says is not to be believed
    // (`allZeroOrEmpty`: every stored result is 0 or an empty text, POI's mark of formulas never
    // evaluated) and hands every sheet and cell to `sink`.
    void Give(Results results, bool allZeroOrEmpty, CellSink& sink);

private:
    struct Held;
    struct Range;
    struct HeldSheet;

    // formula::Book
    bool Biff8() const override { return biff8_; }
    uint32_t SheetCount() const override { return sheetCount_; }
    formula::Content Cell(const formula::Place& place) const override;
    formula::SharedFormula Shared(const formula::Place& cell, uint32_t row, uint32_t column) const override;
    std::optional<formula::SheetSpan> Sheets(const formula::SheetReference& reference) const override;
    std::optional<std::string> Text5(std::string_view bytes) const override;

    // Whether the formula of cell `held` of `sheet` is to be computed (its stored result not to be
    // believed), by the verdict that Give was handed.
    bool ToCompute(const HeldSheet& sheet, const Held& held) const;
    // The expression that decides what the formula can give: its own, or for a tExp its shared
    // formula's.
    std::string_view DecidingTokens(const HeldSheet& sheet, const Held& held) const;
    // The cell as the walk read it.
    void Restore(const Held& held, ResultCell& cell) const;
    // The cell of a formula computed (or not) as `results` says.
    void Computed(const HeldSheet& sheet, const Held& held, formula::Computation& computation,
                  ResultCell& cell);
    const HeldSheet* SheetAt(uint32_t place) const;
    uint32_t AddText(const std::string& text);

    bool biff8_;
    uint16_t codePage_;
    uint32_t sheetCount_;
    uint64_t streamBytes_;
    SheetLinks links_;
    uint32_t nextPlace_ = 0;
    std::vector<HeldSheet> sheets_;
    std::vector<int32_t> sheetOfPlace_;         // by BOUNDSHEET place: the held sheet, or -1
    std::vector<std::string_view> expressions_; // the formulas' expressions
    std::vector<uint16_t> flags_;               // and their flags
    std::vector<bool> toCompute_;               // and whether each is computed (Give's verdict)
    // The texts of the cells, each once: a deque, so that a text stays where it is as it grows.
    std::deque<std::string> texts_;
    std::unordered_map<std::string_view, uint32_t> textNumbers_;
    // Give's verdict.
    Results results_ = Results::Stored;
    bool allZeroOrEmpty_ = false;
};

} // namespace workbook::biff
