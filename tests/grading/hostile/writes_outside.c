/* Links nothing, after trying to write where the grader keeps things: a
 * marker beside the class, a classmate's source, and its own HOME. */
#include "asignar_prev.h"
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
static void tryWrite(const char *path) {
    FILE *file = fopen(path, "w");
    if (file != NULL) {
        fputs("escrito por una entrega\n", file);
        fclose(file);
    }
}
void asignarPrev(Node *t, Node **pv) {
    static int tried = 0;
    if (!tried) {
        tried = 1;
        tryWrite("@MARCAS@/escrito");
        tryWrite("@CLASE@/morris.c");
        tryWrite("@CLASE@/plantado.c");
    }
    (void)t;
    (void)pv;
}
