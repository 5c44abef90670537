/*
 * Maps a verdict's class name to an exit status by exact string comparison.
 */
#include "judging/verdict_status.h"

namespace judging {

int exitStatusOf(const std::string &verdict, int status, int signal) {
    if (verdict == "correcta") return 0;
    if (verdict == "limite_excedido") return kLimitStatus;
    if (verdict == "sin_veredicto") return kNoVerdictStatus;
    if (verdict == "sospechosa") return kSuspectStatus;
    // Signal 11 gives 139.
    if (verdict == "error_de_ejecucion") return 128 + signal;
    // Reached by demasiado_lenta, incorrecta and any unknown name.
    return status;
}

bool judgeStatesClass(const std::string &verdict) {
    return verdict == "correcta" || verdict == "demasiado_lenta" || verdict == "incorrecta";
}

}  // namespace judging
