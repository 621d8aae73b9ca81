* Um texto que LE EDITA já traz vai inteiro para uma linha nova, e o que se
* digita no fim segue nessa linha; o que se cola substitui o campo numa
* linha nova.
seja e "Lisboa"
escreve "Cidade: " &
le edita e
escreve "[" e "]"
seja t "Porto"
transfere de t
escreve "Cole: " &
le v
escreve "[" v "]"
