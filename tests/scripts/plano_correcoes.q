* Pela saída simples o leitor de tela ouve cada letra digitada uma vez; o que
* se apaga no fim sai com retrocesso, espaço, retrocesso, e uma mudança no
* meio reescreve a linha inteira numa linha nova. Enter acaba a linha. Da
* senha nada aparece, nem o que se apaga.
escreve "Nome: " &
le $nome
escreve "[" $nome "]"
escreve "Sem voz: " &
le mudo $m
escreve "[" $m "]"
escreve "Senha: " &
le senha $s
escreve "[" $s "]"
