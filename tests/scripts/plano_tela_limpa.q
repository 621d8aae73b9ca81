* TELA LIMPA separa com uma linha vazia o que veio antes do que vem depois.
escreve "Antes"
tela limpa
escreve "Depois"
