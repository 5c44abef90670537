"""Writes a grading report of COUNT submissions of every kind, one of them
with a hostile name and hostile output, graded on a host with a hostile name,
as asignarprev-grade writes it. With "apinadas", every submission is correct
with long names, and their extended checks' figures lie close together, as
in a small class that did alike.

    make_big_report.py COUNT FILE [apinadas]
"""
import json
import random
import sys

count, path = int(sys.argv[1]), sys.argv[2]
crowded = sys.argv[3:] == ["apinadas"]
rng = random.Random(7)
verdicts = ["correcta", "demasiado_lenta", "incorrecta", "error_de_ejecucion", "limite_excedido",
            "no_compila", "sin_veredicto", "sospechosa", "sin_solucion"]
submissions = []
for i in range(count):
    verdict = verdicts[i % len(verdicts)] if i % 3 and not crowded else "correcta"
    judged = verdict in ("correcta", "demasiado_lenta", "sospechosa")
    extended = verdict == "correcta"
    submissions.append({
        "name": f"alumno_{i:03d}/solucion.c",
        "verdict": verdict,
        "overhead_pct": rng.randint(-30, 250) if judged else None,
        "time_ms": rng.randint(4000, 9000) if judged else None,
        "cpu_ms": rng.randint(4000, 9000) if judged else None,
        "wall_ms": rng.randint(4000, 12000) if judged else None,
        "status": 1 if verdict != "correcta" else 0,
        "signal": None,
        "limit": None,
        "case": None if verdict == "correcta" else "Caso abb del enunciado",
        "diagnostic": None if verdict == "correcta" else "No son el mismo arbol.  Etiquetas son 1 2",
        "extra_lines": 0,
        "warnings": [],
        "compile_log": "a.c:1:1: error: x\n" * 30 + "b" * 400 if verdict == "no_compila" else None,
        "extra_verdict": ("correcta" if i % 5 else "incorrecta") if extended else None,
        "extra_diagnostic": None,
        "link_ratio": round(rng.uniform(0.8, 3.0), 2) if extended and i % 5 else None,
        "growth_exponent": round(rng.uniform(0.95, 1.1), 2) if extended and i % 5 else None,
        **({"name": f"alumno_de_apellido_largo_{i:02d}/solucion.c", "extra_verdict": "correcta",
            "link_ratio": round(rng.uniform(1.0, 1.3), 3), "growth_exponent": round(rng.uniform(0.99, 1.02), 3)}
           if crowded else {}),
        "extra_output": [],
        "reference_ms": 5000,
        "machine": "m",
    })
hostile = submissions[1]
hostile["name"] = "<script>alert('nombre')</script>.c"
hostile["diagnostic"] = "</td></tr><script>alert('diagnostico')</script>"
hostile["extra_output"] = ["<img src=x onerror=alert('salida')>", "y" * 300]
hostile["extra_lines"] = 2
submissions.sort(key=lambda s: s["name"])
json.dump({"reference_ms": 5000, "jobs": 4, "judge_build": "b", "graded_at": "2026-12-22T21:05:09Z",
           "host": "<b>aula-3</b>", "listing": "l", "shards": {"count": 1, "held": [1]}, "partial": False,
           "submissions": submissions},
          open(path, "w"), indent=1)
