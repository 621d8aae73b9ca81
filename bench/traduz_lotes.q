* traduz_lotes.q ORIGEM DESTINO ENTRADA SAIDA: traduz um arquivo com o
* tradutor local como o tradutor faz, em lotes de até 6815 caracteres, com
* até quatro lotes a caminho; para medir o TRADUZ ao lado dos comandos do
* apertium (veja bench/README.md).
seja $args params
seja $o palavra 2 $args
seja $d palavra 3 $args
seja $entrada palavra 4 $args
seja $saida palavra 5 $args
traduz prepara $o $d v
checa c
se c <> 0 escreve "O par " $o "-" $d " não está instalado: " v
se c <> 0 termina
abre #2 $entrada
remove $saida &
abre #3 $saida &
seja $lote ""
seja $acaminho 0
seja $enter crlf
le #2 l
checa c
enquanto c = 0
  seja t tamanho l
  seja u tamanho $lote
  se (t+u+3) > 6815 chama @pede
  se $lote <> "" concatena $lote $enter
  concatena $lote l
  le #2 l
  checa c
fim enquanto
se $lote <> "" chama @pede
@esvazia
se $acaminho = 0 desvia @fim
chama @recebe
desvia @esvazia
@fim
fecha #3
termina

@pede
traduz pede $o $d $lote
seja $lote ""
soma $acaminho 1
se $acaminho >= 4 chama @recebe
retorna

@recebe
traduz observa k 1000
se k = 0 desvia @recebe
se k > 1 escreve "O tradutor local parou."
se k > 1 termina
traduz recebe r
escreve #3 r
subtrai $acaminho 1
retorna
