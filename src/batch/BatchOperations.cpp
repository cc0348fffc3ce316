/*
 * Ties the OP[=ARGS] words to the add-on registry. ParseOperation finds the add-on, picks the
 * declaration the name stands for and lets the add-on read the arguments into the Operation's
 * values. OperationsHelp lists every declaration with a syntax column and a description. Syntax
 * and TakesArguments serve both, so the help shows the same form a parse error asks for.
 */
#include "batch/BatchOperations.h"

#include "kernels/text/DecimalNumbers.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"

#include <algorithm>
#include <tuple>

namespace batch {

namespace {

// Either a declared parameter or a declared syntax means the argument text goes to the add-on to
// parse.
bool TakesArguments(const tmAddOnDeclaration& declaration) {
    return !declaration.parameters.empty() || !declaration.syntax.empty();
}

std::string Syntax(const tmAddOnDeclaration& declaration) {
    if (!declaration.syntax.empty())
        return declaration.syntax;
    // Without a declared syntax, the form is built from the id and the parameter keys: id "resize"
    // with keys "w" and "h" gives "resize=w,h".
    std::string syntax = declaration.id;
    for (size_t i = 0; i < declaration.parameters.size(); ++i)
        syntax += (i == 0 ? "=" : ",") + declaration.parameters[i].key;
    return syntax;
}

// The menu label without its accelerator: "White Balance" for "White Balance\tCtrl-W".
std::string MenuLabel(const cAddOnBase& addOn) {
    return addOn.GetName().BeforeFirst('\t').utf8_string();
}

// The declaration the batch name stands for: the add-on's own or one of its other ids.
const tmAddOnDeclaration& DeclarationNamed(const cAddOnBase& addOn, const std::string& name) {
    for (const tmAddOnDeclaration& other : addOn.Declaration().otherIds)
        if (other.id == name)
            return other;
    return addOn.Declaration();
}

std::string Description(const cAddOnBase& addOn, const tmAddOnDeclaration& declaration) {
    std::string help = declaration.help;
    const auto range = help.find("{range}");
    if (range != std::string::npos && !declaration.parameters.empty()) {
        const tmAddOnParameter& first = declaration.parameters.front();
        // 7 is the length of "{range}". Only the first occurrence is replaced, and only with the
        // first parameter's bounds, each written with that parameter's decimals.
        help.replace(range, 7,
                     kernels::FormatDecimal(first.minimum, first.decimals) + ".." +
                         kernels::FormatDecimal(first.maximum, first.decimals));
    }
    // The help is appended right after the menu label, so any separator between them must come
    // from the help text itself.
    return cAddOnHandler::CategoryName(addOn.m_Category).utf8_string() + " > " + MenuLabel(addOn) +
           help;
}

} // namespace

bool ParseOperation(const cAddOnHandler& registry, const std::string& text, Operation& op,
                    std::string& error) {
    const auto equals = text.find('=');
    const std::string name = text.substr(0, equals);
    cAddOnBase* addOn = registry.FindById(name);
    if (!addOn) {
        error = "unknown operation '" + name + "' (see --help; input files go after --)";
        return false;
    }
    op = Operation{};
    op.addOn = addOn;
    op.text = text;
    const tmAddOnDeclaration& declaration = DeclarationNamed(*addOn, name);
    // Compared by address: DeclarationNamed falls back to the add-on's own declaration when no
    // other id matches, and only then does ParseArguments read the text instead of
    // ParseOtherArguments.
    const bool own = &declaration == &addOn->Declaration();
    const bool hasArgs = equals != std::string::npos;
    // Any '=' counts as an argument, so "name=" is refused for an operation that takes none.
    if (!TakesArguments(declaration)) {
        if (hasArgs) {
            error = "operation '" + name + "' takes no arguments";
            return false;
        }
        return true;
    }
    std::string why;
    const std::string args = hasArgs ? text.substr(equals + 1) : std::string();
    const bool read = own ? addOn->ParseArguments(args, op.values, why)
                          : addOn->ParseOtherArguments(name, args, op.values, why);
    if (!read) {
        const std::string syntax = Syntax(declaration);
        error =
            "'" + text + "': " + (why.empty() ? "expected " + syntax : why + " (" + syntax + ")");
        return false;
    }
    return true;
}

std::string OperationsHelp(const cAddOnHandler& registry) {
    using Listed = std::pair<const cAddOnBase*, const tmAddOnDeclaration*>;
    std::vector<Listed> listed;
    for (int i = 0; i < registry.GetCount(); ++i)
        if (const cAddOnBase* addOn = registry.Get(i); addOn && !addOn->Declaration().id.empty()) {
            listed.emplace_back(addOn, &addOn->Declaration());
            for (const tmAddOnDeclaration& other : addOn->Declaration().otherIds)
                listed.emplace_back(addOn, &other);
        }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        const tmAddOnDeclaration& da = *a.second;
        const tmAddOnDeclaration& db = *b.second;
        // Operations without arguments sort first, then by helpOrder, then by add-on index. On a
        // full tie, stable_sort keeps an add-on's own declaration ahead of its other ids.
        return std::make_tuple(TakesArguments(da), da.helpOrder, a.first->m_Index) <
               std::make_tuple(TakesArguments(db), db.helpOrder, b.first->m_Index);
    });
    std::string help;
    for (const auto& [addOn, declaration] : listed) {
        std::string line = "  " + Syntax(*declaration);
        // Pads the syntax column to 28 characters; a longer syntax just gets two spaces after it.
        line.resize(std::max<size_t>(line.size() + 2, 28), ' ');
        help += line + Description(*addOn, *declaration) + "\n";
    }
    return help;
}

} // namespace batch
