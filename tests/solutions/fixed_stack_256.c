/* Wrong on deep trees: an iterative walk whose stack is a fixed array of 256
 * entries, and which simply stops pushing when it is full. */
#include "asignar_prev.h"

#include <stddef.h>

#define CAPACIDAD 256

void asignarPrev(Node *t, Node **pv) {
    Node *pila[CAPACIDAD];
    int tope = 0;
    Node *actual = t;
    while (actual != NULL || tope > 0) {
        while (actual != NULL) {
            if (tope < CAPACIDAD) pila[tope++] = actual;
            actual = actual->left;
        }
        actual = pila[--tope];
        actual->prev = *pv;
        actual->next = NULL;
        if (*pv != NULL) (*pv)->next = actual;
        *pv = actual;
        actual = actual->right;
    }
}
