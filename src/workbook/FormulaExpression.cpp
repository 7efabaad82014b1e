// A parsed expression read into a tree (FormulaExpression.h).
#include "FormulaExpression.h"

#include <algorithm>
#include <cmath>

#include "CodePageText.h"
#include "FormulaOperations.h"
#include "FormulaTokens.h"
#include "FormulaValues.h"
#include "Util/Endian.h"
#include "Util/Windows1252.h"

namespace workbook::formula {

namespace {

using namespace biff::token;

// Turns a formula's postfix token bytes into a tree of nodes in one left-to-right pass.
// ReadExpression hands the bytes to a Reader, whose Read cuts off one token at a time and passes
// it to Token. Token checks the payload and, for a constant, reference, operator or function, ends
// in Push, which takes the operands off a stack of node indices and puts the new node's index on
// it. The first failure stops the pass. A good expression leaves exactly one index on the stack,
// the root.
uint16_t U16(std::string_view bytes, size_t at) {
    return endian::LoadLittle<uint16_t>(bytes.data() + at);
}

// A tStr's text as UTF-8; false when it is not text in the workbook's code page (BIFF5).
bool StringText(std::string_view token, bool biff8, const Book& book, std::string& text) {
    const size_t characters = static_cast<uint8_t>(token[1]);
    // BIFF5 text follows the length byte directly, at offset 2; BIFF8 has a flags byte there and
    // its text begins at 3.
    if (!biff8) {
        std::optional<std::string> converted = book.Text5(token.substr(2, characters));
        if (!converted) return false;
        text = std::move(*converted);
        return true;
    }
    const std::string_view bytes = token.substr(3);
    // The length counts UTF-16 units, not bytes: with the flag set, 3 characters take 6 bytes,
    // without it 3.
    if (static_cast<uint8_t>(token[2]) & biff::kHighBytes) {
        std::u16string units(characters, u'\0');
        for (size_t i = 0; i < characters; ++i)
            units[i] = static_cast<char16_t>(U16(bytes, 2 * i));
        biff::AppendUtf16(text, units);
    } else {
        for (size_t i = 0; i < characters; ++i)
            AppendUtf8(text, static_cast<unsigned char>(bytes[i])); // Latin-1
    }
    return true;
}

// The reading of one expression: its operands' stack of nodes and their depths.
class Reader {
public:
    // Good for a single Read, which clears the output but not the stack or the depths.
    Reader(std::string_view tokens, bool biff8, const Book& book, Expression& out)
        : tokens_(tokens), biff8_(biff8), book_(book), out_(out) {}

    Failure Read() {
        // Only a view is kept, so the caller's bytes must outlive the expression wherever its
        // tokens are still read.
        out_.tokens = tokens_;
        out_.nodes.clear();
        out_.children.clear();
        for (size_t at = 0, bytes = 0; at < tokens_.size(); at += bytes) {
            bytes = biff::TokenBytes(tokens_, at, biff8_);
            // A length of 0 would also keep the loop at the same offset for ever.
            if (bytes == 0) return Failure::Damaged;
            const Failure failure = Token(at, tokens_.substr(at, bytes));
            if (failure != Failure::None) return failure;
        }
        // Zero entries mean an empty expression, two or more mean operands that nothing consumed.
        // On any failure `out` keeps the nodes read so far and its root is not set.
        if (stack_.size() != 1) return Failure::Damaged;
        out_.root = stack_.back();
        return Failure::None;
    }

private:
    // Operands are copied to Expression::children in stack order, leftmost first, so they lie side
    // by side there. For 1+2 the constants are nodes 0 and 1; the operator becomes node 2 with
    // firstChild 0 and childCount 2. A child's index is therefore lower than its parent's.
    Failure Push(Node node, uint32_t operands) {
        // Must come before the subtractions below, which are unsigned and would wrap.
        if (stack_.size() < operands) return Failure::Damaged;
        uint32_t depth = 0;
        node.firstChild = static_cast<uint32_t>(out_.children.size());
        node.childCount = operands;
        for (size_t i = stack_.size() - operands; i < stack_.size(); ++i) {
            out_.children.push_back(stack_[i]);
            depth = std::max(depth, depths_[stack_[i]]);
        }
        stack_.resize(stack_.size() - operands);
        // A leaf has depth 1 and a parent one more than its deepest child; depth 1000 is still
        // accepted, 1001 is not.
        if (++depth > kMaxExpressionDepth) return Failure::Outside;
        stack_.push_back(static_cast<uint32_t>(out_.nodes.size()));
        out_.nodes.push_back(std::move(node));
        depths_.push_back(depth);
        return Failure::None;
    }

    Failure Constant(uint32_t at, Value value) {
        Node node;
        node.kind = Node::Kind::Constant;
        node.at = at;
        node.constant = std::move(value);
        return Push(std::move(node), 0);
    }

    // The argument count is checked against the function's range before Push takes that many
    // operands, so a wrong count is Damaged even when the stack holds enough.
    Failure Function(uint32_t at, uint16_t number, uint32_t arguments) {
        if (number & kMacroFunction) return Failure::Outside;
        const biff::BuiltInFunction* function = biff::FindBuiltInFunction(number);
        if (!function || !IsComputedFunction(number)) return Failure::Outside;
        if (arguments < function->minArguments || arguments > function->maxArguments) return Failure::Damaged;
        Node node;
        node.kind = Node::Kind::Function;
        node.at = at;
        node.function = number;
        return Push(std::move(node), arguments);
    }

    Failure Token(size_t offset, std::string_view token) {
        const uint32_t at = static_cast<uint32_t>(offset);
        const uint8_t id = static_cast<uint8_t>(token[0]);
        if (id >= kFirstClassed) {
            // The mask drops the operand class from the id, so the variants of one token share a
            // case.
            switch (id & kClassMask) {
            case kFunction: {
                const biff::BuiltInFunction* function = biff::FindBuiltInFunction(U16(token, 1));
                if (!function) return Failure::Outside;
                // This token carries no argument count, so it suits only functions whose count is
                // fixed.
                if (function->minArguments != function->maxArguments) return Failure::Damaged;
                return Function(at, function->number, function->minArguments);
            }
            case kFunctionVar:
                // The count byte also holds the prompt flag, which has to be cleared to leave the
                // number of arguments.
                return Function(at, U16(token, 2), static_cast<uint8_t>(token[1]) & ~kPrompt);
            case kRef:
            case kArea:
            case kRefN:
            case kAreaN:
            case kRef3d:
            case kArea3d:
            case kRefError:
            case kAreaError:
            case kRefError3d:
            case kAreaError3d: {
                Node node;
                node.kind = Node::Kind::Reference;
                // Stored without its class bits, unlike an operator's id, which has none.
                node.token = id & kClassMask;
                node.at = at;
                return Push(std::move(node), 0);
            }
            default: // tArray, tName, tNameX, the tMem tokens
                return Failure::Outside;
            }
        }
        switch (id) {
        case kInteger:
            return Constant(at, Value::Number(U16(token, 1)));
        case kNumber: {
            const double number = endian::LoadLittleDouble(token.data() + 1);
            if (!std::isfinite(number)) return Failure::Damaged;
            // Negative zero compares equal to 0.0 and so becomes plain zero.
            return Constant(at, Value::Number(number == 0.0 ? 0.0 : number));
        }
        case kBoolean:
            if (static_cast<uint8_t>(token[1]) > 1) return Failure::Damaged;
            return Constant(at, Value::Boolean(token[1] == 1));
        case kError:
            if (!IsErrorCode(static_cast<uint8_t>(token[1]))) return Failure::Damaged;
            return Constant(at, Value::Error(static_cast<uint8_t>(token[1])));
        case kString: {
            std::string text;
            if (!StringText(token, biff8_, book_, text)) return Failure::Outside;
            return Constant(at, Value::Text(std::move(text)));
        }
        case kMissingArgument: {
            Node node;
            node.kind = Node::Kind::Missing;
            node.at = at;
            return Push(std::move(node), 0);
        }
        // Parentheses add no node, as the token order already fixes the grouping; there must just
        // be an operand to enclose.
        case kParen:
            return stack_.empty() ? Failure::Damaged : Failure::None;
        case kAttribute: {
            const uint8_t kind = static_cast<uint8_t>(token[1]);
            constexpr uint8_t kKnown = kAttributeVolatile | kAttributeIf | kAttributeChoose | kAttributeSkip |
                                       kAttributeSum | kAttributeSpace;
            if (kind & ~kKnown) return Failure::Outside;
            // IF's and CHOOSE's jumps, spaces and the volatile mark leave the operands as they are;
            // the tree gives IF and CHOOSE their branches.
            if (kind & kAttributeSum) return Function(at, biff::function::kSum, 1);
            return Failure::None;
        }
        case kPlus:
        case kMinus:
        case kPercent: {
            Node node;
            node.kind = Node::Kind::Operator;
            node.token = id;
            node.at = at;
            return Push(std::move(node), 1);
        }
        default:
            // Relies on the binary operators' ids being contiguous from kAdd to kNotEqual.
            if (id >= kAdd && id <= kNotEqual) {
                Node node;
                node.kind = Node::Kind::Operator;
                node.token = id;
                node.at = at;
                return Push(std::move(node), 2);
            }
            // tExp and tTbl within an expression, the intersection, union and range operators
            return id <= kRange ? Failure::Outside : Failure::Damaged;
        }
    }

    std::string_view tokens_;
    bool biff8_;
    const Book& book_;
    Expression& out_;
    std::vector<uint32_t> stack_;  // nodes not yet an operand of another
    // Parallel to Expression::nodes and indexed by node, not by stack position; Push must append
    // to both together.
    std::vector<uint32_t> depths_; // of each node
};

} // namespace

Failure ReadExpression(std::string_view tokens, bool biff8, const Book& book, Expression& out) {
    return Reader(tokens, biff8, book, out).Read();
}

} // namespace workbook::formula
