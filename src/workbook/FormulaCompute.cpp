// The computation of a workbook's formulas (FormulaCompute.h): the driver that computes each
// formula once, its cells first, without recursing per reference, and the evaluation of one
// expression's tree.
#include "FormulaCompute.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "FormulaExpression.h"
#include "FormulaOperations.h"
#include "FormulaTokens.h"
#include "FormulaValues.h"
#include "Util/Endian.h"

namespace workbook::formula {

namespace {

using namespace biff::token;

constexpr uint32_t kRows8 = 65536, kRows5 = 16384;

uint64_t Key(const Place& place) {
    return (uint64_t(place.sheet) << 24) | (uint64_t(place.row) << 8) | place.column;
}

uint16_t U16(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint16_t>(bytes.data() + at);
}

// What the driver knows of a formula cell.
struct Entry {
    enum class State : uint8_t {
        Queued,  // on the work list, not computed yet
        Waiting, // being computed: waits for the cells above it on the work list
        Done,    // `value`
        Failed,  // `failure`
    };
    State state = State::Queued;
    Failure failure = Failure::None;
    uint64_t neededIn = 0; // the attempt that last asked for it
    Value value;
    Place place;
    // The work list runs through the entries on it, from the top down: a cell is on it once at
    // most, and a cell on it that another formula needs moves to the top.
    Entry* above = nullptr;
    Entry* below = nullptr;
    bool listed = false;
};

// The failure of a formula that needs a formula that failed.
Failure Inherited(Failure failure) {
    return failure == Failure::Cycle || failure == Failure::Budget ? failure : Failure::NoValue;
}

struct ExpressionKey {
    const char* data;
    size_t size;
    bool operator==(const ExpressionKey& other) const = default;
};

struct ExpressionKeyHash {
    size_t operator()(const ExpressionKey& key) const {
        return std::hash<const void*>()(key.data) ^ (key.size * 0x9E3779B97F4A7C15ull);
    }
};

struct ReadExpressionResult {
    Failure failure = Failure::None;
    Expression expression;
};

} // namespace

class Computation::Engine final : public Context {
public:
    Engine(const Book& book, uint64_t budget)
        : book_(book), biff8_(book.Biff8()), rows_(biff8_ ? kRows8 : kRows5), sheets_(book.SheetCount()),
          budget_(budget) {}

    std::optional<Value> Compute(const Place& place);
    Failure LastFailure() const { return last_; }
    uint64_t WorkDone() const { return work_; }

    const Place& Cell() const override { return cell_; }
    uint32_t Rows() const override { return rows_; }
    const Value* CellValue(const Place& place) override;
    void Spend(uint64_t work) override {
        work_ += work;
        if (work_ > budget_) Refuse(Failure::Budget);
    }

private:
    // The operands an evaluation holds while it evaluates the ones after them (an operator's left
    // operand, a function's earlier arguments): their texts count, with the memo's, against
    // kHeldTextBytes, so that an expression nested deep over long texts cannot hold more.
    class HeldOperands {
    public:
        explicit HeldOperands(Engine& engine) : engine_(engine) {}
        ~HeldOperands() { engine_.operandTextBytes_ -= bytes_; }
        HeldOperands(const HeldOperands&) = delete;
        HeldOperands& operator=(const HeldOperands&) = delete;
        void Hold(const Operand& operand) {
            const size_t bytes = operand.kind == Operand::Kind::Value ? operand.value.text.size() : 0;
            bytes_ += bytes;
            engine_.operandTextBytes_ += bytes;
            engine_.CheckHeldText();
        }

    private:
        Engine& engine_;
        size_t bytes_ = 0;
    };

    void CheckHeldText() const {
        if (heldTextBytes_ + operandTextBytes_ > kHeldTextBytes) Refuse(Failure::Budget);
    }
    void PutOnTop(Entry& entry);
    void TakeOff(Entry& entry);

    bool Attempt(const Place& place, Value& result);
    const Expression& ExpressionOf(std::string_view tokens);
    Operand Evaluate(const Expression& expression, uint32_t index);
    Operand If(const Expression& expression, const Node& node);
    Operand Choose(const Expression& expression, const Node& node);
    Operand Reference(const Expression& expression, const Node& node);
    uint32_t Resolve(uint32_t stored, bool relative, uint32_t base, uint32_t size) const;

    const Book& book_;
    const bool biff8_;
    const uint32_t rows_, sheets_;
    const uint64_t budget_;
    uint64_t work_ = 0;
    size_t heldTextBytes_ = 0;    // of the memo's values
    size_t operandTextBytes_ = 0; // of the operands held (HeldOperands)
    Failure last_ = Failure::None;

    std::unordered_map<uint64_t, Entry> memo_; // every formula cell met (its elements stay put)
    Entry* top_ = nullptr;                     // the work list's top: the next cell to compute
    std::vector<Place> needs_;                 // the formulas the current attempt needs first
    uint64_t attempt_ = 0;
    Value scratch_;       // a constant cell's value, until the next CellValue
    Place cell_;          // the formula being computed
    bool shared_ = false; // ... from a shared formula's expression
    std::unordered_map<ExpressionKey, ReadExpressionResult, ExpressionKeyHash> expressions_;
};

const Value* Computation::Engine::CellValue(const Place& place) {
    Spend(1);
    if (place.sheet >= sheets_ || place.row >= rows_ || place.column >= kGridColumns)
        Refuse(Failure::Damaged);
    const auto found = memo_.find(Key(place));
    if (found != memo_.end()) {
        Entry& entry = found->second;
        switch (entry.state) {
        case Entry::State::Done:
            return &entry.value;
        case Entry::State::Failed:
            Refuse(Inherited(entry.failure));
        case Entry::State::Waiting:
            Refuse(Failure::Cycle);
        case Entry::State::Queued:
            if (entry.neededIn != attempt_) {
                entry.neededIn = attempt_;
                needs_.push_back(place);
            }
            return nullptr;
        }
    }
    const Content content = book_.Cell(place);
    switch (content.kind) {
    case Content::Kind::Empty:
        scratch_ = Value();
        return &scratch_;
    case Content::Kind::Value:
        if (content.value.kind == Value::Kind::Number && !std::isfinite(content.value.number))
            Refuse(Failure::Damaged);
        if (content.value.kind == Value::Kind::Error && !IsErrorCode(content.value.error))
            Refuse(Failure::Damaged);
        scratch_ = content.value;
        Spend(scratch_.text.size() / 64);
        return &scratch_;
    case Content::Kind::NoValue:
        Refuse(Failure::NoValue);
    case Content::Kind::Formula:
        break;
    }
    Entry& entry = memo_[Key(place)];
    entry.place = place;
    entry.neededIn = attempt_;
    needs_.push_back(place);
    return nullptr;
}

void Computation::Engine::PutOnTop(Entry& entry) {
    if (entry.listed) TakeOff(entry);
    entry.below = top_;
    if (top_) top_->above = &entry;
    top_ = &entry;
    entry.listed = true;
}

void Computation::Engine::TakeOff(Entry& entry) {
    (entry.above ? entry.above->below : top_) = entry.below;
    if (entry.below) entry.below->above = entry.above;
    entry.above = entry.below = nullptr;
    entry.listed = false;
}

std::optional<Value> Computation::Engine::Compute(const Place& place) {
    last_ = Failure::None;
    if (place.sheet >= sheets_ || place.row >= rows_ || place.column >= kGridColumns ||
        book_.Cell(place).kind != Content::Kind::Formula) {
        last_ = Failure::NotAFormula;
        return std::nullopt;
    }
    Entry& first = memo_[Key(place)];
    first.place = place;
    if (first.state == Entry::State::Queued) PutOnTop(first);
    while (top_) {
        Entry& entry = *top_;
        const Place top = entry.place;
        entry.state = Entry::State::Waiting;
        ++attempt_;
        needs_.clear();
        try {
            Value value;
            if (Attempt(top, value)) {
                heldTextBytes_ += value.text.size();
                CheckHeldText();
                entry.state = Entry::State::Done;
                entry.value = std::move(value);
                TakeOff(entry);
            } else {
                // The cells it needs go above it, the first it met on top; it is computed again
                // when they are. (They are all queued: a cell being computed that is needed again
                // is a cycle.)
                for (auto need = needs_.rbegin(); need != needs_.rend(); ++need)
                    PutOnTop(memo_[Key(*need)]);
            }
        } catch (const NoResult& noResult) {
            entry.state = Entry::State::Failed;
            entry.failure = noResult.failure;
            TakeOff(entry);
        }
    }
    const Entry& entry = memo_[Key(place)];
    if (entry.state == Entry::State::Done) return entry.value;
    last_ = entry.failure;
    return std::nullopt;
}

bool Computation::Engine::Attempt(const Place& place, Value& result) {
    cell_ = place;
    shared_ = false;
    std::string_view tokens = book_.Cell(place).tokens;
    if (!tokens.empty() && static_cast<uint8_t>(tokens[0]) == kExp) {
        // A cell of a shared formula (or of an array formula): its expression is the SHRFMLA's.
        if (tokens.size() != biff::TokenBytes(tokens, 0, biff8_)) Refuse(Failure::Damaged);
        const SharedFormula shared = book_.Shared(place, U16(tokens, 1), U16(tokens, 3));
        if (shared.kind == SharedFormula::Kind::None) Refuse(Failure::Damaged);
        if (shared.kind == SharedFormula::Kind::ArrayOrTable) Refuse(Failure::Outside);
        tokens = shared.tokens;
        shared_ = true;
    }
    const Expression& expression = ExpressionOf(tokens);
    Operand operand = Evaluate(expression, expression.root);
    if (operand.kind == Operand::Kind::Area && !OperandValue(operand, *this, result)) return false;
    if (!needs_.empty()) return false;
    switch (operand.kind) {
    case Operand::Kind::Value:
        result = std::move(operand.value);
        break;
    case Operand::Kind::Area:
        break;
    case Operand::Kind::Missing:
        result = Value();
        break;
    case Operand::Kind::Pending:
        Refuse(Failure::Damaged); // a pending operand always names the cells it waits for
    }
    // A formula whose value is an empty cell shows 0.
    if (result.kind == Value::Kind::Empty) result = Value::Number(0.0);
    return true;
}

const Expression& Computation::Engine::ExpressionOf(std::string_view tokens) {
    auto [found, added] = expressions_.try_emplace(ExpressionKey{tokens.data(), tokens.size()});
    if (added) {
        Spend(tokens.size());
        found->second.failure = ReadExpression(tokens, biff8_, book_, found->second.expression);
    }
    if (found->second.failure != Failure::None) Refuse(found->second.failure);
    return found->second.expression;
}

Operand Computation::Engine::Evaluate(const Expression& expression, uint32_t index) {
    Spend(1);
    const Node& node = expression.nodes[index];
    const uint32_t* children = expression.children.data() + node.firstChild;
    switch (node.kind) {
    case Node::Kind::Constant:
        Spend(node.constant.text.size() / 64);
        return Operand::Of(node.constant);
    case Node::Kind::Missing:
        return Operand::Missing();
    case Node::Kind::Reference:
        return Reference(expression, node);
    case Node::Kind::Operator: {
        if (node.childCount == 1) return UnaryOperation(node.token, Evaluate(expression, children[0]), *this);
        HeldOperands held(*this);
        const Operand left = Evaluate(expression, children[0]);
        held.Hold(left);
        const Operand right = Evaluate(expression, children[1]);
        return BinaryOperation(node.token, left, right, *this);
    }
    case Node::Kind::Function:
        break;
    }
    if (node.function == biff::function::kIf) return If(expression, node);
    if (node.function == biff::function::kChoose) return Choose(expression, node);
    std::vector<Operand> arguments;
    arguments.reserve(node.childCount);
    HeldOperands held(*this);
    bool known = true;
    for (uint32_t i = 0; i < node.childCount; ++i) {
        arguments.push_back(Evaluate(expression, children[i]));
        held.Hold(arguments.back());
        known = known && arguments.back().kind != Operand::Kind::Pending;
    }
    if (!known) return Operand::Pending();
    return CallFunction(node.function, arguments, *this);
}

Operand Computation::Engine::If(const Expression& expression, const Node& node) {
    const uint32_t* children = expression.children.data() + node.firstChild;
    Value condition;
    if (!OperandValue(Evaluate(expression, children[0]), *this, condition)) return Operand::Pending();
    const BooleanOrError truth = ToBoolean(condition);
    // A text other than TRUE or FALSE: Excel #VALUE!, Gnumeric FALSE.
    if (truth.error != kNoError && condition.kind == Value::Kind::Text) Refuse(Failure::Outside);
    if (truth.error != kNoError) return Operand::Of(Value::Error(truth.error));
    const uint32_t branch = truth.boolean ? 1 : 2;
    if (branch >= node.childCount) return Operand::Of(Value::Boolean(false)); // IF(FALSE, x)
    const uint32_t child = children[branch];
    if (expression.nodes[child].kind == Node::Kind::Missing) return Operand::Of(Value::Number(0.0));
    return Evaluate(expression, child);
}

Operand Computation::Engine::Choose(const Expression& expression, const Node& node) {
    const uint32_t* children = expression.children.data() + node.firstChild;
    Value index;
    if (!OperandValue(Evaluate(expression, children[0]), *this, index)) return Operand::Pending();
    double which = 0.0;
    switch (index.kind) {
    case Value::Kind::Number:
        if (index.number > 0 && index.number < 1) Refuse(Failure::Outside); // truncated before or after
        which = std::trunc(index.number);
        break;
    case Value::Kind::Empty:
        break;
    default: // a text or a boolean (Excel takes its number), an error (Excel gives it): Gnumeric
             // answers #VALUE! to each
        Refuse(Failure::Outside);
    }
    if (which < 1 || which >= node.childCount) return Operand::Of(Value::Error(kErrorValue));
    const uint32_t child = children[uint32_t(which)];
    if (expression.nodes[child].kind == Node::Kind::Missing) return Operand::Of(Value::Number(0.0));
    return Evaluate(expression, child);
}

uint32_t Computation::Engine::Resolve(uint32_t stored, bool relative, uint32_t base, uint32_t size) const {
    return relative ? (base + stored) % size : stored;
}

Operand Computation::Engine::Reference(const Expression& expression, const Node& node) {
    const std::string_view tokens = expression.tokens;
    const size_t fields = node.at + 1;
    Area area;
    area.firstSheet = area.lastSheet = cell_.sheet;
    size_t addressAt = fields;
    // A tRefN or tAreaN is relative to the formula's cell; so are the 3-D references of a shared
    // formula, where they are marked relative.
    bool offsets = node.token == kRefN || node.token == kAreaN;
    switch (node.token) {
    case kRefError:
    case kAreaError:
    case kRefError3d:
    case kAreaError3d:
        return Operand::Of(Value::Error(kErrorRef));
    case kRef3d:
    case kArea3d: {
        SheetReference reference;
        reference.index = U16(tokens, fields);
        if (!biff8_) {
            reference.first = static_cast<int16_t>(U16(tokens, fields + 10));
            reference.last = static_cast<int16_t>(U16(tokens, fields + 12));
        }
        const std::optional<SheetSpan> span = book_.Sheets(reference);
        if (!span) Refuse(Failure::Outside); // another workbook's sheets, a deleted sheet
        if (span->first > span->last || span->last >= sheets_) Refuse(Failure::Damaged);
        area.firstSheet = span->first;
        area.lastSheet = span->last;
        addressAt = node.at + biff::ThreeDAddressAt(biff8_);
        offsets = shared_;
        break;
    }
    default:
        break;
    }
    biff::CellAddress first, last;
    if (node.token == kRef || node.token == kRefN || node.token == kRef3d) {
        first = last = biff::ReadCellAddress(tokens, addressAt, biff8_);
    } else {
        biff::ReadAreaAddress(tokens, addressAt, biff8_, first, last);
    }
    uint32_t rows[2] = {Resolve(first.row, offsets && first.rowRelative, cell_.row, rows_),
                        Resolve(last.row, offsets && last.rowRelative, cell_.row, rows_)};
    uint32_t columns[2] = {Resolve(first.column, offsets && first.columnRelative, cell_.column, kGridColumns),
                           Resolve(last.column, offsets && last.columnRelative, cell_.column, kGridColumns)};
    if (rows[0] >= rows_ || rows[1] >= rows_) Refuse(Failure::Damaged);
    area.firstRow = std::min(rows[0], rows[1]);
    area.lastRow = std::max(rows[0], rows[1]);
    area.firstColumn = std::min(columns[0], columns[1]);
    area.lastColumn = std::max(columns[0], columns[1]);
    return Operand::Of(area);
}

Computation::Computation(const Book& book, uint64_t budget)
    : engine_(std::make_unique<Engine>(book, budget)) {}

Computation::~Computation() = default;

uint64_t Computation::WorkBudgetFor(uint64_t streamBytes) {
    // A stream's size is far below 2^32 bytes (a compound document's sectors); the product cannot
    // overflow before the cap.
    return kWorkBudget + std::min<uint64_t>(streamBytes, uint64_t(1) << 40) * kWorkPerStreamByte;
}

std::optional<Value> Computation::Compute(const Place& place) {
    return engine_->Compute(place);
}

Failure Computation::LastFailure() const {
    return engine_->LastFailure();
}

uint64_t Computation::WorkDone() const {
    return engine_->WorkDone();
}

} // namespace workbook::formula
