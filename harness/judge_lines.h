// Every text that the judge prints, and the sizes that its lines state: the
// judge prints through these, and whatever reads a run from outside matches
// against them, so that a wording lives in one place. A line printed by puts
// has no line feed; a text written whole, and every format, ends in one.
#pragma once

#include <cstdint>

#include "tree/tree.h"

namespace harness {

// The size sweep checks every shape of 1 to this many nodes.
constexpr int32_t kSweepMaxSize = 100;

// The benchmark times every size from 1 to this.
constexpr int32_t kBenchmarkMaxSize = 10000;

// The fixed cases' banner: its heading between two rules, then an empty line.
constexpr char kCasesRule[] = "===============================";
constexpr char kCasesHeading[] = "Tests de la funcion asignarPrev";

// The fixed cases' titles, in the order they run.
constexpr char kNullCaseTitle[] = "Caso arbol nulo: debe continuar vacio";
constexpr char kOneNodeCaseTitle[] = "Caso arbol de un nodo con x=5";
constexpr char kRightChildCaseTitle[] = "Caso abb de un nodo x=1 con subarbol derecho x=2";
constexpr char kLeftChildCaseTitle[] = "Caso abb de un nodo x=2 con subarbol izquierdo x=1";
constexpr char kBothChildrenCaseTitle[] = "Caso abb de un nodo x=2 con subarboles izquierdo y derecho";
constexpr char kStatementCaseTitle[] = "Caso abb del enunciado";

// The size sweep's title, of kSweepMaxSize.
constexpr char kSweepTitleFormat[] = "Caso abbs de 1 a %d nodos, equilibrado, desequilibrado por izquierda y derecha\n";

// The memory-checked program's title of each of the benchmark's largest
// trees, of kBenchmarkMaxSize and the shape's name (in the builders' order);
// what the line that names each tree of the size sweep and of the extended
// checks before it is linked begins with;
// and its last line when no sanitizer reported anything.
constexpr char kMemoryTreeFormat[] = "Caso abb de %d nodos, %s\n";
constexpr const char *kShapeNames[] = {"equilibrado", "desequilibrado por izquierda", "desequilibrado por derecha"};
constexpr char kMemoryTreePrefix[] = "Arbol: ";
// The line that names a tree of the size sweep: the prefix, the shape's
// name and its size.
constexpr char kMemorySweepTreeFormat[] = "%s%s de %d nodos\n";
// What each group title of the extended checks begins with; what their line
// for a signal inside asignarPrev holds after the tree it names, for a
// crash and for an overflow of the stack (then the tree's depth).
constexpr char kExtraTitlePrefix[] = "Prueba: ";
constexpr char kExtraCrashText[] = ": asignarPrev termino por la senal SIG";
// ... and after the tree it names, for a call past its time limit (then
// the limit's seconds and " s").
constexpr char kExtraTimeLimitText[] = ": asignarPrev no termino en el tiempo limite de ";
constexpr char kExtraOverflowText[] = ": asignarPrev desbordo la pila (senal SIG";
constexpr char kExtraOverflowDepthText[] = "): la recursion es demasiado profunda para este arbol, de ";
constexpr char kMemoryCleanText[] = "Revision de memoria terminada sin hallazgos";

// The benchmark's header: an empty line, its heading between two rules, and
// an empty line.
constexpr char kBenchmarkRule[] = "==================================";
constexpr char kBenchmarkHeading[] = "Benchmark de asignarPrev";

// The benchmark's early stop, of the last size it timed.
constexpr char kStoppedFormat[] =
    "Benchmark detenido tras los arboles de %d nodos: el tiempo que sigue es el medido hasta ahi y ya supera "
    "el limite\n";

// The benchmark's time, of its milliseconds.
constexpr char kTimeFormat[] = "Tiempo = %d milisegundos\n";

// On standard error, when the benchmark's readings cannot have been measured.
constexpr char kImpossibleTimeText[] =
    "Tiempo imposible: la medicion del benchmark fue alterada durante la ejecucion\n";

// On standard error, from the checker of a checked run (checker/), when the
// judge's calls did not reach it in their order, or the judge's memory
// could not be read.
constexpr char kOutOfOrderText[] = "Ejecucion alterada: las llamadas del juez no llegaron en su orden\n";
constexpr char kUnreadableText[] = "Ejecucion alterada: no se pudo leer la memoria del juez\n";
// ... and when a tree of the extended checks was not as it was built when
// its call began.
constexpr char kAlteredTreeText[] = "Ejecucion alterada: un arbol no estaba como se construyo\n";

// The check diagnostics, on standard error: a tree that is null where the
// other is not (the other's label), two labels that differ (a's, b's), a link
// null where the other is not, two links to nodes of these labels (found,
// expected), and a value (expected, actual).
constexpr char kFirstNullFormat[] = "Arboles distintos: a es NULL, b tiene etiqueta %d\n";
constexpr char kSecondNullFormat[] = "Arboles distintos: b es NULL, a tiene etiqueta %d\n";
constexpr char kLabelsDifferFormat[] = "Etiquetas de arboles son distintas: %d != %d\n";
constexpr char kOneNullText[] = "No son el mismo arbol.  Uno es NULL, el otro no\n";
constexpr char kOtherNodeFormat[] = "No son el mismo arbol.  Etiquetas son %d %d\n";
constexpr char kWrongValueFormat[] = "El valor retornado debio ser %d, no %d\n";

// The comparison with a reference: its time and the overhead in percent.
constexpr char kReferenceFormat[] = "Tiempo de referencia = %d milisegundos\n";
constexpr char kOverheadFormat[] = "Porcentaje de sobrecosto de asignarPrev: %d %%\n";

// On standard error, for a run above the threshold.
constexpr char kTooSlowText[] = "Lo siento: su solucion es demasiado lenta\n";

// The final line of a run that passed.
constexpr char kPassedLine[] = "Felicitaciones: su solucion es correcta y eficiente";

// On standard error, for a first argument that cannot drive a run.
constexpr char kInvalidArgumentText[] =
    "Argumento invalido: use ref o un tiempo de referencia en milisegundos distinto de 0\n";

// On standard error, when the solution ended the process before the verdict.
constexpr char kEndedEarlyText[] = "La solucion termino el proceso antes del veredicto\n";

// On standard error, when no node can be allocated: the trees print it.
using tree::kOutOfMemoryText;

// The extended checks' heading, of their seed; the line after their last
// check; and the profile's heading.
constexpr char kExtraHeadingFormat[] = "Pruebas extendidas de asignarPrev (semilla %llu)\n";
constexpr char kExtraPassedLine[] = "Todas las pruebas extendidas pasaron";
constexpr char kProfileHeading[] = "Perfil del enlazado, contra la solucion de referencia:";

// The extended checks' profile (make extra), each line of one figure with
// two decimals: the linking's cost against the reference's, and its growth
// exponent. A reader finds the figure between the format's two sides.
constexpr char kLinkRatioFormat[] = "Enlazar cuesta %.2f veces lo de la referencia\n";
constexpr char kGrowthFormat[] = "Exponente de crecimiento: %.2f\n";

// The labels of perror's lines ("label: reason"): the reference file that
// "ref" writes, the reading of the CPU time, and the draw of the benchmark's
// checked calls.
constexpr char kRefFile[] = "tiempo-ref.txt";
constexpr char kTimerErrorLabel[] = "getTime";
constexpr char kRandomErrorLabel[] = "getrandom";

}  // namespace harness
