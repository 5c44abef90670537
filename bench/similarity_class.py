#!/usr/bin/env python3
"""Writes a class of asignarPrev submissions with planted copies, and its truth.

Each independent student picks one of ten ways to solve the task and, at
some 25 places where students differ (names, tests against NULL, the order
of the linking statements, a helper or not, for or while, braces, comments,
C or C++), a choice of their own; two students of one way differ in at
least three of the choices that their code reads. Some build on the README's example instead. A copy
takes another student's choices and changes what a student hiding a copy
changes: every name, the order of the functions, a helper inlined or
extracted (a lambda made a function), for turned into while, dead code and
debug prints added, C made C++; a copy of a copy does it twice.

  similarity_class.py DIR [--students N] [--seed S]

writes DIR/*.c|*.cpp, DIR/../truth.tsv (or --truth FILE): one line per
planted copy pair, "a<TAB>b<TAB>how", names sorted, and names.txt beside it. Every pair not in it is
independent. The default (--students 67) plants 24 copy pairs, 4 of them in
clusters of three, and 5 students who build on the README's example.
"""
import argparse
import os
import random

NODE = ["n", "nodo", "actual", "cur", "raiz", "p", "x", "a", "node", "arbol", "r", "q", "it", "elem"]
PREV = ["prev", "ant", "anterior", "last", "ultimo", "pp", "previo", "u", "lst", "pr", "tail"]
HELPER = ["enlazar", "visitar", "link", "unir", "procesar", "conectar", "pegar", "visit", "attach", "encadenar"]
WALK = ["recorrer", "inorden", "walk", "aux", "go", "rec", "helper", "dfs", "bajar", "hacer"]
STACK = ["pila", "stack", "st", "s", "pendientes", "porVisitar", "cola", "lista"]
COMMENTS = [
    "// recorrido en inorden", "/* enlaza los nodos en orden */", "// primero el subarbol izquierdo",
    "// el ultimo nodo queda en *pv", "/* version iterativa */", "// TODO revisar casos borde",
    "// caso base", "/* O(n) en tiempo */", "// in-order traversal", "// link the current node",
]
FAMILIES = ["recursive_return", "recursive_static", "stack_array", "stack_linked", "morris",
            "collect_array", "divide_conquer", "recursive_helper", "lambda", "parent_stack"]


def readme_example():
    """The README's example solution: its first C block."""
    lines, inside = [], False
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")) as readme:
        for line in readme:
            if not inside and line.rstrip("\n") == "```c":
                inside = True
            elif inside and line.rstrip("\n") == "```":
                break
            elif inside:
                lines.append(line)
    return "".join(lines)


def pick(rng, pool, avoid=()):
    choices = [x for x in pool if x not in avoid]
    return rng.choice(choices)


def fresh_choices(rng, family, lang=None):
    node = pick(rng, NODE)
    prev = pick(rng, PREV)
    return {
        "family": family,
        "lang": lang or rng.choice(["c", "c", "cpp"]),
        "node": node, "prev": prev, "other": pick(rng, NODE, [node]), "helper": pick(rng, HELPER),
        "walk": pick(rng, WALK), "stack": pick(rng, STACK), "size": rng.choice(["1000", "4096", "100000", "MAX"]),
        "null": rng.choice(["== NULL", "!", "== 0"]),
        "link": rng.choice(["v1", "v2", "v3", "v4"]),
        "set_next": rng.choice([True, False]),
        "use_helper": rng.choice([True, False]),
        "loop": rng.choice(["for", "while"]),
        "helper_first": rng.choice([True, False]),
        "comments": rng.sample(COMMENTS, rng.randint(0, 3)),
        "early": rng.choice(["return", "braces"]),
        "braces": rng.choice([True, False]),
        "push": rng.choice(["post", "split", "pre"]),
        "outer": rng.choice(["or", "swapped", "forever"]),
        "next_at": rng.choice(["first", "last"]),
        "cast": rng.choice([True, False]),
        "decl": rng.choice(["init", "apart"]),
        "pair_link": rng.choice(["visit", "index"]),
        "local_prev": rng.choice([True, False]),
        "right_first": rng.choice([True, False]),
        "ternary": rng.choice([True, False]),
        "guard": rng.choice([True, False]),
        "dc_struct": rng.choice([True, False]),
        "incr": rng.choice(["post", "pre", "plus"]),
        "end_return": rng.choice([True, False, False]),
        "swap_params": rng.choice([True, False]),
        "debug": False, "dead": False,
        "stdlib": rng.choice([True, False]),
    }


class Writer:
    def __init__(self, s):
        self.s = s
        self.cpp = s["lang"] == "cpp"

    def null(self):
        return "nullptr" if self.cpp else "NULL"

    def is_null(self, e):
        kind = self.s["null"]
        if kind == "!":
            return "!" + e
        return "%s %s" % (e, kind.replace("NULL", self.null()) if kind == "== NULL" else kind)

    def not_null(self, e):
        kind = self.s["null"]
        if kind == "!":
            return e
        return "%s != %s" % (e, self.null() if kind == "== NULL" else "0")

    def if_(self, cond, body):
        """An if around body, braced as this student braces one statement."""
        if len(body) == 1 and not self.s["braces"]:
            return ["if (%s) %s" % (cond, body[0])]
        return ["if (%s) {" % cond] + indent(body) + ["}"]

    def decl(self, typ, name, value):
        if self.s["decl"] == "init":
            return ["%s%s = %s;" % (typ, name, value)]
        return ["%s%s;" % (typ, name), "%s = %s;" % (name, value)]

    def link(self, n, p):
        """The statements that put n after p, p then n."""
        s = self.s
        nn = ["%s->next = %s;" % (n, self.null())] if s["set_next"] else []
        pp = p if p.isidentifier() else "(%s)" % p
        v = s["link"]
        first, last = (nn, []) if s["next_at"] == "first" else ([], nn)
        if v == "v1":
            return first + ["%s->prev = %s;" % (n, p)] + self.if_(self.not_null(p), ["%s->next = %s;" % (pp, n)]) + [
                "%s = %s;" % (p, n)] + last
        if v == "v2":
            return first + self.if_(self.not_null(p), ["%s->next = %s;" % (pp, n)]) + [
                "%s->prev = %s;" % (n, p), "%s = %s;" % (p, n)] + last
        if v == "v3":
            return ["%s->prev = %s;" % (n, p)] + nn + ["if (%s) {" % self.not_null(p),
                                                      "    %s->next = %s;" % (pp, n), "}", "%s = %s;" % (p, n)]
        return nn + ["if (%s) {" % self.is_null(p), "    %s->prev = %s;" % (n, self.null()), "} else {",
                     "    %s->next = %s;" % (pp, n), "    %s->prev = %s;" % (n, p), "}", "%s = %s;" % (p, n)]

    def visit(self, n, pv_expr, helper_args):
        """Linking n: a call of the helper or the statements themselves."""
        if self.s["use_helper"]:
            return ["%s(%s);" % (self.s["helper"], helper_args)]
        return self.link(n, pv_expr)

    def helper_fn(self, param_prev_ptr=True):
        s = self.s
        n, p = s["other"], s["prev"]
        sig = "static void %s(Node *%s, Node **%s)" % (s["helper"], n, p)
        return [sig + " {"] + indent(self.link(n, "*" + p) + (["return;"] if s["end_return"] else [])) + ["}"]

    def last(self):
        """Where an iterative walk keeps the last node: *pv, or a local copy
        written back at the end. Returns (before, expr, pointer, after)."""
        if self.s["local_prev"]:
            name = self.s["prev"]
            return ["Node *%s = *pv;" % name], name, "&" + name, ["*pv = %s;" % name]
        return [], "*pv", "pv", []

    def early_return(self, n):
        return self.if_(self.is_null(n), ["return;"])

    def push(self, st, top, n):
        form = self.s["push"]
        if form == "post":
            return ["%s[%s++] = %s;" % (st, top, n)]
        step = {"post": top + "++;", "pre": "++" + top + ";", "plus": top + " += 1;"}[self.s["incr"]]
        if form == "split":
            return ["%s[%s] = %s;" % (st, top, n), step]
        return [step, "%s[%s] = %s;" % (st, top, n)]

    def pop(self, st, top, n):
        form = self.s["push"]
        if form == "post":
            return ["%s = %s[--%s];" % (n, st, top)]
        if form == "split":
            return ["%s--;" % top, "%s = %s[%s];" % (n, st, top)]
        return ["%s = %s[%s];" % (n, st, top), "%s--;" % top]

    def outer(self, more, body):
        """A loop while more (a list of conditions, any true) with body."""
        form = self.s["outer"]
        if form == "or":
            return ["while (%s) {" % " || ".join(more)] + indent(body) + ["}"]
        if form == "swapped":
            return ["while (%s) {" % " || ".join(reversed(more))] + indent(body) + ["}"]
        return ["for (;;) {"] + indent(self.if_(" && ".join("!(%s)" % m for m in more), ["break;"]) + body) + ["}"]

    def debug(self, what):
        if not self.s["debug"]:
            return []
        if self.cpp:
            return ['std::cout << "visitando " << %s->x << std::endl;' % what]
        return ['printf("visitando %%d\\n", %s->x);' % what]

    def dead(self):
        if not self.s["dead"]:
            return []
        return ["int contador = 0;", "if (contador > 1000000) {", "    contador = 0;", "}"]


def indent(lines, by=1):
    return ["    " * by + l if l else l for l in lines]


def loop(w, init, cond, step, body):
    """A counting loop as for or as while, its step as the student writes one."""
    if step.endswith("++"):
        var = step[:-2]
        step = {"post": var + "++", "pre": "++" + var, "plus": var + " += 1"}[w.s["incr"]]
    if w.s["loop"] == "for":
        return ["for (%s; %s; %s) {" % (init, cond, step)] + indent(body) + ["}"]
    return [init + ";", "while (%s) {" % cond] + indent(body + [step + ";"]) + ["}"]


def family_code(w):
    """Returns (functions, main): helper functions and asignarPrev's own lines."""
    s = w.s
    n, p, o = s["node"], s["prev"], s["other"]
    fam = s["family"]
    fns = []
    before, last_expr, last_ptr, after = w.last()
    if s["use_helper"] and fam not in ("lambda",):
        fns.append(w.helper_fn())
    if fam == "recursive_return":
        walk = s["walk"]
        params, args = ("Node *%s, Node *%s" % (p, n), "%s, %s") if s["swap_params"] else (
            "Node *%s, Node *%s" % (n, p), "%s, %s")
        call = lambda node: "%s(%s)" % (walk, args % ((p, node) if s["swap_params"] else (node, p)))
        middle = ["%s = %s;" % (p, call(n + "->left"))] + w.debug(n) + (
            ["%s(%s, &%s);" % (s["helper"], n, p)] if s["use_helper"] else w.link(n, p))
        if s["early"] == "return":
            inner = w.if_(w.is_null(n), ["return %s;" % p]) + middle + ["return %s;" % call(n + "->right")]
        else:
            inner = ["if (%s) {" % w.not_null(n)] + indent(middle + ["%s = %s;" % (p, call(n + "->right"))]) + [
                "}", "return %s;" % p]
        fns.append(["static Node *%s(%s) {" % (walk, params)] + indent(inner) + ["}"])
        main = ["*pv = %s(%s);" % (walk, "*pv, t" if s["swap_params"] else "t, *pv")]
    elif fam == "recursive_static":
        g = "g_" + p
        fns.insert(0, ["static Node *%s = %s;" % (g, w.null())])
        walk = s["walk"]
        inner = ["%s(%s->left);" % (walk, n)] + w.debug(n) + (
            ["%s(%s, &%s);" % (s["helper"], n, g)] if s["use_helper"] else w.link(n, g)) + ["%s(%s->right);" % (walk, n)]
        if s["early"] == "return":
            inner = w.early_return(n) + inner
        else:
            inner = ["if (%s) {" % w.not_null(n)] + indent(inner) + ["}"]
        body = ["static void %s(Node *%s) {" % (walk, n)] + indent(inner) + ["}"]
        fns.append(body)
        main = ["%s = *pv;" % g, "%s(t);" % walk, "*pv = %s;" % g]
    elif fam == "stack_array":
        st, size = s["stack"], s["size"]
        if size == "MAX":
            fns.insert(0, ["#define MAX 100000"])
        top = "tope" if s["link"] in ("v1", "v3") else "top"
        empty = "%s > %s" % (top, "0" if s["push"] != "pre" else "-1")
        start = "0" if s["push"] != "pre" else "-1"
        main = ["static Node *%s[%s];" % (st, size), "int %s = %s;" % (top, start)] + w.decl("Node *", n, "t") + \
            w.dead() + w.outer([w.not_null(n), empty], (
                ["while (%s) {" % w.not_null(n)] + indent(w.push(st, top, n) + ["%s = %s->left;" % (n, n)]) + ["}"] +
                w.pop(st, top, n) + w.debug(n) + w.visit(n, last_expr, "%s, %s" % (n, last_ptr)) +
                ["%s = %s->right;" % (n, n)]))
        main = before + main + after
    elif fam == "stack_linked":
        st = s["stack"]
        fields = ["    Node *nodo;", "    struct Celda *sig;"]
        if s["push"] == "pre":
            fields.reverse()
        fns.insert(0, ["typedef struct Celda {"] + fields + ["} Celda;"])
        size = "sizeof(Celda)" if s["cast"] else "sizeof *c"
        alloc = ("(Celda *)malloc(%s)" if s["cast"] else "malloc(%s)") % size if not w.cpp else "new Celda"
        free_ = "free(%s);" if not w.cpp else "delete %s;"
        fill = ["c->nodo = %s;" % n, "c->sig = %s;" % st]
        if s["push"] == "split":
            fill.reverse()
        pop = ["%s = %s->nodo;" % (n, "tope"), "%s = tope->sig;" % st]
        if s["next_at"] == "last":
            pop.reverse()
        main = ["Celda *%s = %s;" % (st, w.null())] + w.decl("Node *", n, "t") + w.dead() + w.outer(
            [w.not_null(n), w.not_null(st)],
            ["while (%s) {" % w.not_null(n)] + indent(["Celda *c = %s;" % alloc] + fill + [
                "%s = c;" % st, "%s = %s->left;" % (n, n)]) + ["}", "Celda *tope = %s;" % st] + pop +
            [free_ % "tope"] + w.debug(n) + w.visit(n, last_expr, "%s, %s" % (n, last_ptr)) + ["%s = %s->right;" % (n, n)])
        main = before + main + after
    elif fam == "morris":
        main = ["Node *%s = t;" % n] + w.dead() + ["while (%s) {" % w.not_null(n)] + indent(
            ["if (%s) {" % w.is_null(n + "->left")] + indent(w.debug(n) + w.visit(n, last_expr, "%s, %s" % (n, last_ptr)) + [
                "%s = %s->right;" % (n, n)]) + ["} else {"] + indent(
                ["Node *%s = %s->left;" % (o, n),
                 "while (%s && %s->right != %s) %s%s = %s->right;%s" % (
                     w.not_null(o + "->right"), o, n, "{ " if s["braces"] else "", o, o, " }" if s["braces"] else ""),
                 "if (%s) {" % w.is_null(o + "->right"), "    %s->right = %s;" % (o, n),
                 "    %s = %s->left;" % (n, n), "} else {", "    %s->right = %s;" % (o, w.null())] + indent(
                    w.debug(n) + w.visit(n, last_expr, "%s, %s" % (n, last_ptr)) + ["%s = %s->right;" % (n, n)]) + ["}"]) +
            ["}"]) + ["}"]
        main = before + main + after
    elif fam == "collect_array":
        walk, st = s["walk"], s["stack"]
        fns.append(["static void %s(Node *%s, Node **%s, int *k) {" % (walk, n, st)] + indent(
            w.early_return(n) + ["%s(%s->left, %s, k);" % (walk, n, st), "%s[(*k)++] = %s;" % (st, n),
                                 "%s(%s->right, %s, k);" % (walk, n, st)]) + ["}"])
        size = s["size"] if s["size"] != "MAX" else "100000"
        if s["pair_link"] == "visit":
            body = w.debug("%s[i]" % st) + w.visit("%s[i]" % st, "*pv", "%s[i], pv" % st)
            tail = []
        else:
            body = ["%s[i]->prev = i > 0 ? %s[i - 1] : *pv;" % (st, st),
                    "%s[i]->next = i + 1 < k ? %s[i + 1] : %s;" % (st, st, w.null())]
            tail = w.if_("k > 0", w.if_(w.not_null("*pv"), ["(*pv)->next = %s[0];" % st]) +
                         ["*pv = %s[k - 1];" % st])
        main = ["static Node *%s[%s];" % (st, size), "int k = 0;", "%s(t, %s, &k);" % (walk, st)] + w.dead() + loop(
            w, "int i = 0", "i < k", "i++", body) + tail
    elif fam == "divide_conquer":
        walk = s["walk"]
        calls = ["finIzq = %s(%s->left, &%s);" % (walk, n, o), "finDer = %s(%s->right, &iniDer);" % (walk, n)]
        if s["right_first"]:
            calls.reverse()
        links = [["%s->prev = finIzq;" % n] + w.if_(w.not_null("finIzq"), ["finIzq->next = %s;" % n]),
                 ["%s->next = iniDer;" % n] + w.if_(w.not_null("iniDer"), ["iniDer->prev = %s;" % n])]
        if s["next_at"] == "last":
            links.reverse()
        if s["ternary"]:
            ends = ["*primero = %s ? %s : %s;" % (w.not_null(o), o, n),
                    "return %s ? finDer : %s;" % (w.not_null("finDer"), n)]
        else:
            ends = w.if_(w.is_null(o), ["%s = %s;" % (o, n)]) + ["*primero = %s;" % o] + w.if_(
                w.is_null("finDer"), ["finDer = %s;" % n]) + ["return finDer;"]
        if s["dc_struct"]:
            fields = ["    Node *ini;", "    Node *fin;"] if s["push"] != "pre" else ["    Node *fin;", "    Node *ini;"]
            fns.insert(0, ["typedef struct {"] + fields + ["} Tramo;"])
            init = ["Tramo res = {%s, %s};" % (w.null(), w.null())] if s["decl"] == "init" else [
                "Tramo res;", "res.ini = res.fin = %s;" % w.null()]
            calls = ["Tramo izq = %s(%s->left);" % (walk, n), "Tramo der = %s(%s->right);" % (walk, n)]
            if s["right_first"]:
                calls.reverse()
            links = [["%s->prev = izq.fin;" % n] + w.if_(w.not_null("izq.fin"), ["izq.fin->next = %s;" % n]),
                     ["%s->next = der.ini;" % n] + w.if_(w.not_null("der.ini"), ["der.ini->prev = %s;" % n])]
            if s["next_at"] == "last":
                links.reverse()
            if s["ternary"]:
                ends = ["res.ini = %s ? izq.ini : %s;" % (w.not_null("izq.ini"), n),
                        "res.fin = %s ? der.fin : %s;" % (w.not_null("der.fin"), n)]
            else:
                ends = ["res.ini = izq.ini;", "res.fin = der.fin;"] + w.if_(w.is_null("res.ini"), ["res.ini = %s;" % n]) + \
                    w.if_(w.is_null("res.fin"), ["res.fin = %s;" % n])
            fns.append(["static Tramo %s(Node *%s) {" % (walk, n)] + indent(
                init + w.if_(w.is_null(n), ["return res;"]) + calls + w.debug(n) + links[0] + links[1] + ends +
                ["return res;"]) + ["}"])
            main = w.early_return("t") + ["Tramo todo = %s(t);" % walk] + w.dead() + [
                "todo.ini->prev = *pv;"] + w.if_(w.not_null("*pv"), ["(*pv)->next = todo.ini;"]) + ["*pv = todo.fin;"]
            return fns, main
        fns.append(["static Node *%s(Node *%s, Node **primero) {" % (walk, n)] + indent(
            ["if (%s) {" % w.is_null(n), "    *primero = %s;" % w.null(), "    return %s;" % w.null(), "}"] +
            (["Node *%s, *finIzq, *iniDer, *finDer;" % o] if s["decl"] == "init" else
             ["Node *%s;" % o, "Node *finIzq;", "Node *iniDer;", "Node *finDer;"]) +
            calls + w.debug(n) + links[0] + links[1] + ends) + ["}"])
        main = w.early_return("t") + ["Node *ini;", "Node *fin = %s(t, &ini);" % walk] + w.dead() + [
            "ini->prev = *pv;"] + w.if_(w.not_null("*pv"), ["(*pv)->next = ini;"]) + ["*pv = fin;"]
    elif fam == "recursive_helper":
        walk = s["walk"]
        inner = ["%s(%s->left, %s);" % (walk, n, p)] + w.debug(n) + w.visit(n, "*" + p, "%s, %s" % (n, p)) + [
            "%s(%s->right, %s);" % (walk, n, p)]
        if s["early"] == "return":
            inner = w.early_return(n) + inner
        else:
            inner = ["if (%s) {" % w.not_null(n)] + indent(inner) + ["}"]
        fns.append(["static void %s(Node *%s, Node **%s) {" % (walk, n, p)] + indent(inner) + ["}"])
        main = w.dead() + ["%s(t, pv);" % walk]
    elif fam == "lambda":
        # A C++ student's: a recursive lambda that keeps the last node in a
        # local, or (made a function) a helper that takes it by reference.
        walk, u = s["walk"], s["prev"]
        def call(node):
            if not s["use_helper"]:
                return "%s(%s);" % (walk, node)
            return "%s(%s);" % (walk, "%s, %s" % ((u, node) if s["swap_params"] else (node, u)))
        middle = [call(n + "->left")] + w.debug(n) + w.link(n, u) + [call(n + "->right")]
        if s["early"] == "return":
            inner = w.early_return(n) + middle
        else:
            inner = ["if (%s) {" % w.not_null(n)] + indent(middle) + ["}"]
        tail = w.if_(w.not_null(u), ["%s->next = nullptr;" % u]) if not s["set_next"] else []
        if s["use_helper"]:
            params = "Node *&%s, Node *%s" % (u, n) if s["swap_params"] else "Node *%s, Node *&%s" % (n, u)
            fns.append(["static void %s(%s) {" % (walk, params)] + indent(inner) + ["}"])
            main = ["Node *%s = *pv;" % u] + w.dead() + [call("t")] + tail + ["*pv = %s;" % u]
        else:
            main = ["Node *%s = *pv;" % u, "std::function<void(Node *)> %s = [&](Node *%s) {" % (walk, n)] + indent(
                inner) + ["};"] + w.dead() + [call("t")] + tail + ["*pv = %s;" % u]
    elif fam == "parent_stack":
        # An explicit stack of (node, visited) entries: two arrays, or one
        # array of a struct of both.
        st = s["stack"]
        size = s["size"] if s["size"] != "MAX" else "100000"
        if s["cast"]:
            entry = lambda i: ("%s[%s]" % (st, i), "visto[%s]" % i)
            decls = ["static Node *%s[%s];" % (st, size), "static int visto[%s];" % size]
        else:
            fns.insert(0, ["typedef struct {", "    Node *nodo;", "    int visto;", "} Entrada;"])
            entry = lambda i: ("%s[%s].nodo" % (st, i), "%s[%s].visto" % (st, i))
            decls = ["static Entrada %s[%s];" % (st, size)]

        def push(what, seen):
            node, flag = entry("h")
            if s["push"] == "post":
                return ["%s = %s;" % (node, what), "%s = %s;" % (flag, seen), "h++;"]
            return ["%s = %s;" % (flag, seen), "%s = %s;" % (node, what), "h++;"]

        top_node, top_flag = entry("h - 1")
        take = ["Node *%s = %s;" % (n, top_node), "int v = %s;" % top_flag, "h--;"]
        if s["next_at"] == "last":
            take = ["h--;", "Node *%s = %s;" % (n, entry("h")[0]), "int v = %s;" % entry("h")[1]]
        main = decls + ["int h = 0;"] + w.dead() + w.if_(w.not_null("t"), push("t", "0")) + [
            "while (h > 0) {"] + indent(
            take + ["if (v) {"] + indent(w.debug(n) + w.visit(n, last_expr, "%s, %s" % (n, last_ptr)) + ["continue;"]) +
            ["}"] + w.if_(w.not_null(n + "->right"), push(n + "->right", "0")) + push(n, "1") +
            w.if_(w.not_null(n + "->left"), push(n + "->left", "0"))) + ["}"]
        main = before + main + after
    else:
        raise ValueError(fam)
    if s["guard"] and fam in ("stack_array", "stack_linked", "morris", "collect_array", "parent_stack"):
        main = w.early_return("t") + main
    return fns, main


def render(s):
    w = Writer(s)
    fns, main = family_code(w)
    out = []
    out += s["comments"][:1]
    out.append('#include "asignar_prev.h"')
    out.append("")
    if w.cpp:
        out.append("#include <cstddef>")
        if s["family"] == "lambda":
            out.append("#include <functional>")
        if s["debug"]:
            out.append("#include <iostream>")
    else:
        out.append("#include <stddef.h>")
        if s["family"] == "stack_linked" or s["stdlib"]:
            out.append("#include <stdlib.h>")
        if s["debug"]:
            out.append("#include <stdio.h>")
    out.append("")
    ordered = list(fns)
    prototypes = []
    if not s["helper_first"] and len(ordered) > 0:
        # Helpers after asignarPrev, declared before it.
        for f in ordered:
            if f[0].startswith("static") and f[0].endswith("{"):
                prototypes.append(f[0][:-2] + ";")
    defs = [f for f in ordered if not (f[0].startswith("static") and f[0].endswith("{"))]
    funcs = [f for f in ordered if f[0].startswith("static") and f[0].endswith("{")]
    for d in defs:
        out += d + [""]
    if prototypes:
        out += prototypes + [""]
    body = (s["comments"][1:2]) + main
    asig = ["void asignarPrev(Node *t, Node **pv) {"] + indent(body) + ["}"]
    if s["helper_first"]:
        for f in funcs:
            out += f + [""]
        out += asig
    else:
        out += asig
        for f in funcs:
            out += [""] + f
    out += s["comments"][2:3]
    return "\n".join(out) + "\n"


def starter_builder(rng, lang, which):
    """The README's example with what a student adds around it: the
    which-th of the additions, each student's own."""
    cpp = lang == "cpp"
    lines = readme_example().splitlines()
    extra = ([
        ["", "/* Un nodo suelto: sin vecinos. */", "static int esHoja(Node *n) { return n->left == %s && n->right == %s; }"
         % (("nullptr",) * 2 if cpp else ("NULL",) * 2)],
        ["", "// contar nodos (no usado)", "static int contar(Node *n) {", "    if (n == NULL) return 0;",
         "    return 1 + contar(n->left) + contar(n->right);", "}"],
        ["", "// altura del arbol", "static int altura(Node *n) {", "    if (!n) return 0;",
         "    int a = altura(n->left), b = altura(n->right);", "    return 1 + (a > b ? a : b);", "}"],
        [],
        ["", "// el minimo esta a la izquierda", "static Node *minimo(Node *n) {",
         "    while (n->left != NULL) n = n->left;", "    return n;", "}"],
        ["", "static void vaciar(Node **pv) {", "    if (pv != NULL) {", "        *pv = NULL;", "    }", "}"],
    ])[which % 6]
    comment = rng.choice(["// Mi solucion, basada en el ejemplo", "/* Tarea 3: asignarPrev */", ""])
    out = ([comment] if comment else []) + lines[:4] + extra + [""] + lines[4:]
    text = "\n".join(out) + "\n"
    if rng.random() < 0.5:
        text = text.replace("if (t == NULL) return;", "if (!t) return;")
    if cpp:
        text = text.replace("NULL", "nullptr").replace("<stddef.h>", "<cstddef>")
    return text


# Choices that make no token of their own (names, comments) are not counted.
STYLE = ["lang", "size", "null", "link", "set_next", "use_helper", "loop", "helper_first", "early", "braces", "push",
         "outer", "next_at", "cast", "decl", "pair_link", "local_prev", "right_first", "ternary", "guard", "dc_struct",
         "incr", "end_return", "swap_params", "stdlib"]
# Two independent students of one way differ in at least this many of the
# choices that their code reads: otherwise they would have written the
# same code, which no detector could tell from a copy with new names. Nor
# are the choices that a copy changes counted (C or C++, a helper or not,
# the order of the functions, for or while; copy_of's TRANSFORMS), nor
# those that change no token a reader compares (an include, an array's
# size, a last `return;`): two students who differ only there wrote what a
# copy with new names and those changes would be.
MIN_DIFFERENCES = 3
RECENT = 40
COPIED = ["lang", "use_helper", "helper_first", "loop"]
SILENT = ["stdlib", "size", "end_return"]


def differs(s, o, at_least):
    """Whether at least so many of the choices where s and o differ, other
    than what a copy changes or what leaves no token, change s's code."""
    mine, count = render(s), 0
    for k in STYLE:
        if k in COPIED or k in SILENT:
            continue
        if s[k] != o[k] and render(dict(s, **{k: o[k]})) != mine:
            count += 1
            if count >= at_least:
                return True
    return False


TRANSFORMS = ["reorder", "helper", "loop", "debug_dead", "to_cpp"]


def copy_of(rng, s):
    """A copy of the student with choices s, as one who hides it would make it."""
    c = dict(s)
    c["node"] = pick(rng, NODE, [s["node"]])
    c["prev"] = pick(rng, PREV, [s["prev"]])
    c["other"] = pick(rng, NODE, [c["node"], s["other"]])
    c["helper"] = pick(rng, HELPER, [s["helper"]])
    c["walk"] = pick(rng, WALK, [s["walk"]])
    c["stack"] = pick(rng, STACK, [s["stack"]])
    c["comments"] = rng.sample(COMMENTS, rng.randint(0, 3))
    how = ["rename"]
    for t in rng.sample(TRANSFORMS, rng.randint(1, 3)):
        if t == "reorder":
            c["helper_first"] = not c["helper_first"]
        elif t == "helper":
            c["use_helper"] = not c["use_helper"]
        elif t == "loop":
            c["loop"] = "while" if c["loop"] == "for" else "for"
        elif t == "debug_dead":
            c["debug"] = c["dead"] = True
        elif t == "to_cpp":
            if c["lang"] == "cpp":
                continue
            c["lang"] = "cpp"
        how.append(t)
    return c, "+".join(how)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("dir")
    ap.add_argument("--students", type=int, default=67)
    ap.add_argument("--seed", type=int, default=39)
    ap.add_argument("--truth")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    n = a.students
    # In a class of 67: 24 copy pairs (12 alone, 4 clusters of three), 5 on
    # the README's example; the same shares of a class of any size.
    single = max(1, round(n * 12 / 67))
    triple = max(1, round(n * 4 / 67))
    starters = max(1, round(n * 5 / 67))
    independents = n - 2 * triple - single - starters
    students = []  # (name, text, choices)
    originals = []
    for i in range(independents):
        family = FAMILIES[i % len(FAMILIES)] if i < 2 * len(FAMILIES) else rng.choice(FAMILIES)
        for _ in range(100):
            s = fresh_choices(rng, family, "cpp" if family == "lambda" else None)
            # Against the last few of its way: in a class of thousands, all of them would take long.
            same = [o for o in originals if o["family"] == family][-RECENT:]
            if all(differs(s, o, MIN_DIFFERENCES) for o in same):
                break
        originals.append(s)
        students.append(s)
    truth = []
    names = {}
    os.makedirs(a.dir, exist_ok=True)

    def name_of(idx, s):
        return "alumno%04d.%s" % (idx, "cpp" if s["lang"] == "cpp" else "c")

    texts = []
    for idx, s in enumerate(students):
        texts.append((name_of(idx, s), render(s)))
    # A copy of a student whose code is the README's example with a wrapper
    # could not be told from two students who both built on it: such
    # students are never copied.
    copiable = [i for i, s in enumerate(originals) if s["family"] != "recursive_helper"]
    sources = rng.sample(copiable, single + triple)
    idx = len(texts)
    for j, src in enumerate(sources):
        c, how = copy_of(rng, originals[src])
        cname = name_of(idx, c)
        idx += 1
        texts.append((cname, render(c)))
        truth.append((texts[src][0], cname, how))
        if j >= single:
            cc, how2 = copy_of(rng, c)
            ccname = name_of(idx, cc)
            idx += 1
            texts.append((ccname, render(cc)))
            truth.append((cname, ccname, how2))
            truth.append((texts[src][0], ccname, how + " then " + how2))
    for which in range(starters):
        lang = rng.choice(["c", "c", "cpp"])
        nm = "alumno%04d.%s" % (idx, lang)
        idx += 1
        texts.append((nm, starter_builder(rng, lang, which)))
    # Names say nothing of who copied whom: shuffled.
    order = list(range(len(texts)))
    rng.shuffle(order)
    renamed = {texts[i][0]: "alumno%04d%s" % (k, os.path.splitext(texts[i][0])[1]) for k, i in enumerate(order)}
    for old, text in texts:
        with open(os.path.join(a.dir, renamed[old]), "w") as f:
            f.write(text)
    truth_path = a.truth or os.path.join(os.path.dirname(os.path.abspath(a.dir)), "truth.tsv")
    with open(truth_path.replace("truth.tsv", "names.txt"), "w") as f:
        f.write("".join(n + "\n" for n in sorted(renamed.values())))
    with open(truth_path, "w") as f:
        for x, y, how in sorted(tuple(sorted((renamed[x], renamed[y]))) + (how,) for x, y, how in truth):
            f.write("%s\t%s\t%s\n" % (x, y, how))


if __name__ == "__main__":
    main()
