#!/usr/bin/env python3
"""Writes data/marel/portug.dfn, the diphone list of the Marel voice's br4
database: every pair of phonemes that Brazilian Portuguese puts side by side,
within a word and across a word boundary, as our portug.nrl writes them.

The voice asks the list whether a pair exists before it sends the pair to
MBROLA, and bridges a missing one with a short y or silence; so the list must
hold every pair our rules and the linking of words can produce, and no pair
the language never makes (a coda r2 before a vowel, m2 before anything but p
and b).

Run it again after a change of the phoneme set or of what the rules can put
together:   tools/marel_diphones.py > data/marel/portug.dfn
"""

VOWELS = "a @ e ee i o oo u an en in on un".split()
GLIDES = "y w".split()
# Consonants that open a syllable.
ONSETS = "p b t d k g f v s z x j l lh m n nh r rr h".split()
# Consonants that close one: r2 and s2 before a consonant or a pause, m2 only
# before the lips' stops.
CODAS = "r2 s2 m2".split()

# Two consonants within a syllable's onset: a stop or f, v before l or r;
# t and d before x and j (the Brazilian ti, di); k s of the borrowed ks.
ONSET_CLUSTERS = [(a, b) for a in "p b t d k g f v".split() for b in ("l", "r")]
ONSET_CLUSTERS += [("t", "x"), ("d", "j"), ("k", "s")]
# The ks of a final x: tórax, and tórax é once linked.
ONSET_CLUSTERS += [("k", "s2"), ("k", "z")]
# s voiced before a voiced consonant: mesmo, Lisboa, desde, Israel.
ONSET_CLUSTERS += [("z", b) for b in "b d g v j l m n r rr z".split()]


def pairs():
    result = set()
    speech = VOWELS + GLIDES + ONSETS + CODAS
    # A pause before any sound that can start a word, and after any sound.
    for p in VOWELS + GLIDES + ONSETS + ["_"]:
        result.add(("_", p))
    for p in speech:
        if p != "m2":
            result.add((p, "_"))
    # Vowels and glides meet every vowel, glide and onset consonant, both ways,
    # inside words (pai, água, rua) and across them (a casa, meu irmão).
    for a in VOWELS + GLIDES:
        for b in VOWELS + GLIDES + ONSETS:
            result.add((a, b))
            result.add((b, a))
    # A coda follows a vowel or glide (mar, mais, campo) and precedes any
    # consonant or glide: inside a word, or the next word's first (as casas,
    # mar calmo, URL).
    for a in VOWELS + GLIDES:
        for c in CODAS:
            result.add((a, c))
    for c in ("r2", "s2"):
        for b in ONSETS + GLIDES:
            result.add((c, b))
    result.add(("r2", "s2"))  # perspectiva
    result.add(("m2", "p"))
    result.add(("m2", "b"))
    result.update(ONSET_CLUSTERS)
    return sorted(result)


def main():
    print("; Diphones of the br4 database that the Marel voice uses: two phoneme")
    print("; names a line. Written by tools/marel_diphones.py; change that, not this.")
    for a, b in pairs():
        print(f"{a}-{b}")


if __name__ == "__main__":
    main()
