* O menu diz seus itens numerados numa linha ao abrir e depois uma linha a
* cada item que a voz fala; Enter escolhe e o que vem depois começa em
* linha própria.
escreve "Idioma:"
menu cria 1 1 20 6
menu adiciona "Alemão"
menu adiciona "Espanhol"
menu adiciona "Francês"
menu adiciona "Inglês"
menu adiciona "Italiano"
menu adiciona "Português"
menu executa v w z
escreve "[" v " " w " " z "]"
menu termina
escreve "Depois do menu."
