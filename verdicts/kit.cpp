#include "verdicts/kit.h"

#include <stdexcept>

#include "run/fault.h"
#include "run/parse.h"
#include "run/queue.h"

namespace verdicts {

std::string kitContent(const std::string &script, const std::string &temp) {
    run::Child child = run::runOne({{script, "--contenido"}, run::kToolLimits}, temp);
    if (child.status != 0 || child.signal != 0) return "";
    return run::firstLine(child.out);
}

Kit readKit(const std::string &script, const std::string &temp) {
    std::string build = run::runOne({{script, "--build"}, run::kToolLimits}, temp).out;
    return {script, kitContent(script, temp), run::firstLine(build), readJudgeSymbols(script, temp)};
}

std::string kitFaultLine(const std::string &script) {
    return "el kit del juez " + script +
           " cambio o falta: una compilacion fallo por el, no por la entrega, y no se guarda; vuelva a compilar y "
           "a calificar";
}

void checkKitAfterFailure(const std::string &script, const std::string &content, const std::string &temp) {
    if (!content.empty() && kitContent(script, temp) != content) throw run::Fault(kitFaultLine(script));
}

}  // namespace verdicts
