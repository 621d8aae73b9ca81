* Uma linha colada ou mandada por um cano maior que a fila de teclas chega
* inteira: o que não cabe na fila espera na entrada.
escreve "Cem: " &
le $cem
escreve "[" $cem "]"
seja $t ""
escreve "Trezentos: " &
le edita $t
escreve "[" $t "]"
