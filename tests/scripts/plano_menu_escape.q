* Escape deixa o menu; a pergunta seguinte não gruda na linha do menu.
menu cria 1 1 20 3
menu adiciona "um"
menu adiciona "dois"
menu adiciona "três"
menu executa v w z
menu termina
escreve "[" w "]"
escreve "Nome: " &
le n
escreve "[" n "]"
