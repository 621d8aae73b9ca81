* Um Escape como último byte da entrada é uma tecla como as outras.
le v &
escreve "[" v "]"
