/*
 * The record that the judge and every solution share, and the one function
 * that a solution defines. Compiles as C and as C++.
 */
#ifndef ASIGNAR_PREV_H
#define ASIGNAR_PREV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * One node of a binary search tree. A tree owns its nodes through left and
 * right: every node is reached from the root by exactly one chain of those
 * links, and the tree is released by following them alone. prev and next
 * own nothing; asignarPrev threads them through the nodes in in-order.
 */
typedef struct Node {
    int32_t x;          /* the label, the key of the search order */
    struct Node *left;  /* left child, or NULL */
    struct Node *right; /* right child, or NULL */
    struct Node *prev;  /* in-order predecessor, written by asignarPrev */
    struct Node *next;  /* in-order successor, written by asignarPrev */
} Node;

/* Links the nodes of t in in-order through prev and next, behind the node
 * that *pv holds (or NULL), and leaves the last node in *pv; an empty t
 * leaves everything as it was. */
void asignarPrev(Node *t, Node **pv);

#ifdef __cplusplus
}
#endif

#endif
