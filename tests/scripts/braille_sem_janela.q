* Sem a janela o teclado Braille não pode ser usado: o console diz uma vez, e as letras seguem valendo.
escreve "digite"
le $t
escreve $t
le $u
escreve $u
