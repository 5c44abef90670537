/*
 * Runs the kit's script for its hash, and after a failed compile runs it again to compare with the
 * hash read earlier.
 */
#include "verdicts/kit.h"

#include <stdexcept>

#include "run/queue.h"

namespace verdicts {

std::string kitContent(const std::string &script, const std::string &temp) {
    run::Child child = run::runOne({{script, "--contenido"}, run::kToolLimits}, temp);
    if (child.status != 0 || child.signal != 0) return "";
    // Without a line feed, find gives npos and the whole output is kept.
    return child.out.substr(0, child.out.find('\n'));
}

std::string kitFaultLine(const std::string &script) {
    return "el kit del juez " + script +
           " cambio o falta: una compilacion fallo por el, no por la entrega, y no se guarda; vuelva a compilar y "
           "a calificar";
}

void checkKitAfterFailure(const std::string &script, const std::string &content, const std::string &temp) {
    // A script that now fails reads as "", which differs from content and so throws too.
    if (!content.empty() && kitContent(script, temp) != content) throw std::runtime_error(kitFaultLine(script));
}

}  // namespace verdicts
