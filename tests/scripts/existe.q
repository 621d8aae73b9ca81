* EXISTE toma o nome como ele é: colchetes, asteriscos e pontos no começo
* não são padrões, e uma pasta não é um arquivo (nem o contrário).
abre #1 "carta [1].txt" &
fecha #1
abre #1 "carta 1.txt" &
fecha #1
abre #1 ".oculto" &
fecha #1
dir cria "pasta [a]"
existe a "carta [1].txt"
escreve "carta [1].txt " a
existe a "carta [12].txt"
escreve "carta [12].txt " a
existe a "carta *.txt"
escreve "carta *.txt " a
existe a ".oculto"
escreve "oculto " a
existe a "pasta [a]"
escreve "pasta como arquivo " a
existe a dir "pasta [a]"
escreve "pasta " a
existe a DIR "carta [1].txt"
escreve "arquivo como pasta " a
existe a "~/carta 1.txt"
escreve "pela pasta pessoal " a
existe a dir "~"
escreve "pasta pessoal " a
existe a "nada.txt"
escreve "nada " a
