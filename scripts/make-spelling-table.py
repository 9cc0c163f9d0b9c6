#!/usr/bin/env python3
"""Writes src/lesson/FoldSpelling.inc: British spellings and the American ones they fold to.

Made from Debian's word lists (packages wbritish and wamerican, /usr/share/dict): a pair is a
British-list word b and an American-list word a that the British list lacks, where a comes from b
by one of the usual spelling rules below, where the American list lacks b or the British list lacks
a (licence/license: the British list has both, as noun and verb). The program carries the table and needs neither package.
Run again after installing both packages:  python3 scripts/make-spelling-table.py
"""
import re
import sys
from pathlib import Path

DICT = Path("/usr/share/dict")
OUT = Path(__file__).resolve().parent.parent / "src/lesson/FoldSpelling.inc"

# (pattern, replacement) applied at one place at a time, then everywhere at once.
RULES = [
    (r"our", "or"),                      # colour, honour, behaviour
    (r"tre(?=(s|d|'s)?$)", "ter"),       # centre, metre, theatres, centred
    (r"is(?=(e|es|ed|ing|ation|ations|er|ers|able)$)", "iz"),   # realise, organisation
    (r"ys(?=(e|es|ed|ing|er|ers)$)", "yz"),                    # analyse, paralysed
    (r"ll(?=(ed|ing|er|ers|ation)$)", "l"),                    # travelled, cancelling
    (r"l(?=(ment|ments|ful|fulness|s)?$)", "ll"),              # fulfil, skilful, enrol
    (r"ogue(?=(s|'s)?$)", "og"),         # catalogue, dialogue
    (r"ae", "e"),                        # anaemia, paediatric
    (r"oe", "e"),                        # oestrogen, manoeuvre (with the tre rule)
    (r"ence(?=(s|'s)?$)", "ense"),       # defence, licence, offence
    (r"amme(?=(s|'s)?$)", "am"),         # programme
]
EXTRA = {"grey": "gray", "greys": "grays", "greyer": "grayer", "greyest": "grayest",
         "greyish": "grayish", "greyness": "grayness", "plough": "plow", "ploughs": "plows",
         "ploughed": "plowed", "ploughing": "plowing", "tyre": "tire", "tyres": "tires",
         "cheque": "check", "cheques": "checks", "aluminium": "aluminum", "mum": "mom",
         "mums": "moms", "pyjamas": "pajamas", "sceptic": "skeptic", "sceptical": "skeptical",
         "storey": "story", "storeys": "stories", "kerb": "curb", "kerbs": "curbs",
         "jewellery": "jewelry", "draught": "draft", "draughts": "drafts", "moustache": "mustache",
         "ageing": "aging", "judgement": "judgment", "judgements": "judgments", "licence": "license", "licences": "licenses",
         "practise": "practice", "practised": "practiced", "practises": "practices",
         "practising": "practicing", "programme": "program", "programmes": "programs",
         "dialogue": "dialog", "dialogues": "dialogs", "analogue": "analog", "fibre": "fiber",
         "fibres": "fibers", "sombre": "somber", "theatre": "theater", "theatres": "theaters"}


def words(name):
    return {w.strip().lower() for w in (DICT / name).read_text(encoding="utf-8").splitlines() if w.strip()}


def variants(word):
    out = set()
    todo = {word}
    for _ in range(3):   # a word may need two rules (manoeuvre: oe and tre)
        nxt = set()
        for w in todo:
            for pat, rep in RULES:
                for m in re.finditer(pat, w):
                    nxt.add(w[:m.start()] + rep + w[m.end():])
                nxt.add(re.sub(pat, rep, w))
        nxt -= todo
        out |= nxt
        todo = nxt
    out.discard(word)
    return out


def main():
    british, american = words("british-english"), words("american-english")
    pairs = {}
    for b in sorted(british):
        hits = sorted(v for v in variants(b) if v in american and (v not in british or b not in american))
        if len(hits) == 1:
            pairs[b] = hits[0]
    for b, a in EXTRA.items():
        if b in british and a in american:
            pairs[b] = a
    lines = ["// British spellings and the American ones they count as, made by",
             "// scripts/make-spelling-table.py from Debian's word lists (wbritish, wamerican). Do not edit.",
             ""]
    lines += ['{u"%s", u"%s"},' % (b, a) for b, a in sorted(pairs.items())]
    OUT.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{len(pairs)} pairs written to {OUT}", file=sys.stderr)


if __name__ == "__main__":
    main()
