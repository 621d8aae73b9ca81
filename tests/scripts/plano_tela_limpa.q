* TELA LIMPA separa com uma linha vazia o que veio antes do que vem depois;
* TELA LIMPA & limpa só a tela, sem marca nenhuma nas linhas.
escreve "Antes"
tela limpa
escreve "Depois"
tela limpa &
escreve "Na página nova"
* LINHA e COLUNA: onde o cursor está; a página nova começou na linha 1.
seja l linha
seja c coluna
escreve "linha " l ", coluna " c
tela @30,5
seja l linha
seja c coluna
escreve "linha " l ", coluna " c
