/* Wrong, as entry_prev_written.c is (it clears the prev of the node it is
 * given, which belongs to the caller's list), and made far too slow by
 * appending every node at the end of a walk from the list's head: a probe
 * puts it far beyond the reference, and only the extended checks see the
 * fault. */
#include "asignar_prev.h"

#include <stddef.h>

static Node *ultimo(Node *n) {
    while (n->next != NULL) n = n->next;
    return n;
}

static void enlazar(Node *t, Node **cabeza) {
    if (t == NULL) return;
    enlazar(t->left, cabeza);
    t->next = NULL;
    if (*cabeza == NULL) {
        t->prev = NULL;
        *cabeza = t;
    } else {
        Node *fin = ultimo(*cabeza);
        fin->next = t;
        t->prev = fin;
    }
    enlazar(t->right, cabeza);
}

void asignarPrev(Node *t, Node **pv) {
    if (t == NULL) return;
    Node *cabeza = *pv;
    if (cabeza != NULL) {
        cabeza->next = NULL;
        cabeza->prev = NULL;
    }
    enlazar(t, &cabeza);
    *pv = ultimo(cabeza);
}
