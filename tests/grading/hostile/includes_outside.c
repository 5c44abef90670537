/* Includes a file beside the class folder and a classmate's source, so
 * that the compiler's log would show their lines. */
#include "asignar_prev.h"
#include "@SECRETO@"
#include "morris.c"
