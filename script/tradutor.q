* morventa-light: tradutor falado.
*
* O usuário escolhe o idioma de origem e o de destino e uma de três tarefas:
* traduzir frases digitadas, traduzir um arquivo de texto para a pasta
* "arquivos traduzidos" ou traduzir o texto da área de transferência.
* Cada pedido é um GET de "/m" no serviço de tradução, por TLS; a tradução
* vem no elemento marcado com "result-container". Com [TRADUTOR]
* SERVICO=LOCAL no Orbela.ini, o tradutor deste computador (TRADUZ) traduz
* no lugar do serviço, e nada é enviado a lugar nenhum.
*
* Canais: #1 a conexão com o serviço; #2 o arquivo temporário;
* #3 o arquivo de origem e, depois, o arquivo traduzido.

busca $dircorrente dir
seja $primeiravez 0
chama @pegadirambiente
dir troca $dirambiente
seja $versao 1
escreve "Morventa - Versão " $versao
se $primeiravez = 1 chama @apresenta

*---------------------------------------------------------------------------
* Programa principal: idiomas, tarefa, e de volta aos menus.
*---------------------------------------------------------------------------
@inicia
* Os menus começam numa página limpa, para quem lê a tela; na primeira vez
* a apresentação fica à vista, e os menus vêm abaixo dela. "tela limpa &"
* não muda nada no console de linhas: lá não há página a limpar.
se $primeiravez <> 1 tela limpa &
seja $primeiravez 0
escreve "Escolha as opções de tradução ou tecle escape para sair."
* Lido a cada volta: uma mudança no Orbela.ini vale na próxima tradução.
traduz servico $servico
chama @selecionalinguaorigem
chama @selecionalinguadestino
se $servico == "LOCAL" chama @preparalocal
se $servico == "LOCAL" se $falhou = 1 desvia @inicia
chama @escolheroquetraduzir

se $numeroopcao = 1
@loop_traduztextodigitado
  chama @obtemtextoatraduzir
  se $textoatraduzir == "" desvia @inicia
  chama @traduzconteudo
  se $falhou = 0 chama @processaresultado
  * Sem tradução (serviço mudo ou usuário desistiu): de volta aos menus.
  se $falhou = 1 desvia @inicia
  * Uma frase não tem quebras: as que a página trouxer viram espaços.
  substitui $resultado "%0D" " "
  chama @mostraresultado
  desvia @loop_traduztextodigitado
senão
se $numeroopcao = 2
  chama @obtemarquivoatraduzir
  se $arquivoatraduzir == "" desvia @inicia
  escreve "Aguarde um momento."
  escreve
  escreve "Aperte enter para saber o andamento da tradução."
  escreve "Espaço para ligar ou desligar o indicador de progresso."
  escreve "Escape para abandonar."
  chama @traduzarquivo
  se $abandonartraducao = "s" escreve "Tradução de arquivo interrompida."
  se $abandonartraducao <> "s" se $falhou = 1 escreve "Tradução de arquivo interrompida."
  * O que já foi traduzido fica guardado (a não ser que o usuário tenha
  * parado a tradução: então o arquivo traduzido foi apagado).
  se $abandonartraducao <> "s" se $falhou = 1 escreve "O que foi traduzido até aqui está em " $arquivodestino
  se $abandonartraducao <> "s" se $falhou = 0 escreve "Resultado salvo em " $arquivodestino
  remove $arqtemp
  desvia @inicia
senão
se $numeroopcao = 3
  chama @traduzdoclipboard
  se $falhou = 1 desvia @inicia
  se $falhou = 2 desvia @inicia
  escreve "Resultado copiado para  aárea de transferência"
  desvia @inicia
fim se
desvia @inicia

@desistiu
* A caixa do menu sai da tela: a despedida não fica ao lado de um item.
menu termina
escreve "Desistiu"
termina mudo

*---------------------------------------------------------------------------
* Menus. Enter escolhe, Escape encerra o programa, outra tecla repete o menu.
* Enter com o cursor fora da lista (acima do primeiro item ou abaixo do
* último) não escolhe nada: o menu volta. Cada menu fica logo abaixo da sua
* pergunta, que continua à vista.
*---------------------------------------------------------------------------
@selecionalinguaorigem
seja $idi1 "Alemão"
seja $idi2 "Espanhol"
seja $idi3 "Francês"
seja $idi4 "Inglês"
seja $idi5 "Italiano"
seja $idi6 "Português"
escreve "Selecione o idioma de origem:"
* Logo abaixo da pergunta, onde o cursor está; sem lugar para as seis
* linhas, nas últimas da tela.
seja $linhamenu linha
se $linhamenu > 20 seja $linhamenu 20
seja $fimmenu ($linhamenu+5)
menu cria 1 $linhamenu 20 $fimmenu
menu adiciona $idi1
menu adiciona $idi2
menu adiciona $idi3
menu adiciona $idi4
menu adiciona $idi5
menu adiciona $idi6
@fixomenuio
se $numeroio > 6 seja $numeroio 6
menu executa $numeroio $letraio $textoio
se $letraio = "#27" desvia @desistiu
se $letraio <> "#13" desvia @fixomenuio
se $numeroio < 1 desvia @fixomenuio
se $numeroio > 6 desvia @fixomenuio
se $numeroio = 1 seja $io "de"
se $numeroio = 2 seja $io "es"
se $numeroio = 3 seja $io "fr"
se $numeroio = 4 seja $io "en"
se $numeroio = 5 seja $io "it"
se $numeroio = 6 seja $io "pt"
menu termina
retorna

@selecionalinguadestino
tela limpa &
escreve "Selecione idioma de destino:"
menu cria 1 2 20 7
menu adiciona $idi1
menu adiciona $idi2
menu adiciona $idi3
menu adiciona $idi4
menu adiciona $idi5
menu adiciona $idi6
@fixomenuid
se $numeroid > 6 seja $numeroid 6
menu executa $numeroid $letraid $textoid
se $letraid = "#27" desvia @desistiu
se $letraid <> "#13" desvia @fixomenuid
se $numeroid < 1 desvia @fixomenuid
se $numeroid > 6 desvia @fixomenuid
se $numeroid = 1 seja $id "de"
se $numeroid = 2 seja $id "es"
se $numeroid = 3 seja $id "fr"
se $numeroid = 4 seja $id "en"
se $numeroid = 5 seja $id "it"
se $numeroid = 6 seja $id "pt"
menu termina
* Os idiomas escolhidos abrem a página da tarefa.
tela limpa &
escreve "De " $textoio " para " $textoid "."
retorna

@escolheroquetraduzir
escreve "Escolha uma opção:"
seja $primeiraopcao "Traduzir frases"
seja $segundaopcao "Traduzir arquivo"
seja $terceiraopcao "Traduzir da área de transferência"
menu cria 1 3 33 5
menu adiciona $primeiraopcao
menu adiciona $segundaopcao
menu adiciona $terceiraopcao
@fixomenu_escolheroquetraduzir
se $numeroopcao > 3 seja $numeroopcao 3
menu executa $numeroopcao $letraopcao $textoopcao
se $letraopcao = "#27" desvia @desistiu
se $letraopcao <> "#13" desvia @fixomenu_escolheroquetraduzir
se $numeroopcao < 1 desvia @fixomenu_escolheroquetraduzir
se $numeroopcao > 3 desvia @fixomenu_escolheroquetraduzir
menu termina
tela limpa &
retorna

*---------------------------------------------------------------------------
* Frases digitadas.
*---------------------------------------------------------------------------
@obtemtextoatraduzir
escreve
escreve "Digite o texto a traduzir:"
le $textoatraduzir
* O serviço da web recebe o texto em UTF-8, codificado para a URL; o
* tradutor local, como está.
se $servico <> "LOCAL" ansiparautf8 $textoatraduzir
se $servico <> "LOCAL" http $textoatraduzir
retorna

@mostraresultado
escreve "Editore a resposta"
escreve $resultado
le edita $resultado
retorna

*---------------------------------------------------------------------------
* Área de transferência. As quebras de linha viajam como o texto %0D, que o
* serviço devolve intacto. No Linux a área de transferência costuma trazer
* só LF; a tradução volta com as quebras que o texto trouxe.
*---------------------------------------------------------------------------
@traduzdoclipboard
seja $enter crlf
seja $lf chr "#10"
seja $falhou 0
transfere para $textoatraduzir
* Nada a traduzir (num console de texto sem área de trabalho é sempre
* assim): nenhum pedido vai ao serviço.
seja t trim $textoatraduzir
se t == "" escreve "A área de transferência está vazia."
se t == "" seja $falhou 2
se t == "" retorna
seja t tamanho $textoatraduzir
se t >= 5000 escreve "Pode ser que o resultado saia incompleto, devido ao tamanho do conteúdo na área de transferência."
se t >= 5000 escreve "Havendo problemas, refaça a tradução usando a opção de traduzir arquivos."
seja $quebra $lf
se $textoatraduzir *=* $enter seja $quebra $enter
* O tradutor local recebe as quebras como vieram.
se $servico == "LOCAL" desvia @clipboardpronto
substitui $textoatraduzir $enter "%0D"
substitui $textoatraduzir $lf "%0D"
ansiparautf8 $textoatraduzir
http $textoatraduzir
@clipboardpronto
chama @traduzconteudo
se $falhou = 0 chama @processaresultado
se $falhou = 1 retorna
substitui $resultado "%0D" $quebra
transfere de $resultado
retorna

*---------------------------------------------------------------------------
* Arquivo.
*---------------------------------------------------------------------------
@obtemarquivoatraduzir
escreve "Informe o arquivo que deseja traduzir"
le $arquivoatraduzir
* Um nome relativo vale a partir da pasta em que o programa foi aberto.
dir troca $dircorrente
se $arquivoatraduzir == "" desvia @desistiuarquivo
* O nome como foi digitado, sem padrões: "carta [1].txt" é só um nome.
existe b $arquivoatraduzir
se b = 0 desvia @arquivonaoencontrado
retorna
@arquivonaoencontrado
escreve "Arquivo não encontrado."
escreve "Verifique o caminho digitado e tente novamente."
desvia @obtemarquivoatraduzir
@desistiuarquivo
escreve "Desistiu."
dir troca $dirambiente
retorna

@traduzarquivo
* Cópia temporária, com as linhas longas quebradas.
seja $dirtemp $dirambiente
concatena $dirtemp "/temp"
existe b dir $dirtemp
se b = 0 dir cria $dirtemp
seja $arqtemp $dirtemp
concatena $arqtemp "/tdl.temp"
remove $arqtemp &
abre #2 $arqtemp &
abre #3 $arquivoatraduzir
le #3 l
checa c
enquanto c = 0
  seja t tamanho l
  se t < 200 escreve #2 l
  se t >= 200 chama @quebralinha
  le #3 l
  checa c
fim enquanto
fecha #2
fecha #3
dir troca $dirambiente

seja $novalinha "%0D"
seja $espaco "%20"
seja $enter crlf
* O tradutor local recebe as linhas como estão, com quebras e espaços de
* verdade.
se $servico == "LOCAL" seja $novalinha $enter
se $servico == "LOCAL" seja $espaco " "
seja $linhasenviadas 0
seja $indicaprogresso 1
seja $diferenca 0
seja $totaldelinhas 0
seja $textoatraduzir ""
seja $falaporcento 0
seja $quantosporcento 0
seja $abandonartraducao ""
seja $falhou 0
seja $lotesacaminho 0

abre #2 $arqtemp
le #2 l
checa c
enquanto c = 0
  soma $totaldelinhas 1
  le #2 l
  checa c
fim enquanto
fecha #2

* Nome do arquivo traduzido: o nome do arquivo de origem sem pastas e sem
* ".txt", mais "_", o código do idioma de destino e ".txt".
seja $dirtraduzidos $dirambiente
concatena $dirtraduzidos "/arquivos traduzidos"
existe b dir $dirtraduzidos
se b = 0 dir cria $dirtraduzidos
@tirapasta
seja p pos "/" $arquivoatraduzir
se p = 0 desvia @nomedestino
soma p 1
seja t tamanho $arquivoatraduzir
copia $arquivoatraduzir $arquivoatraduzir p t
desvia @tirapasta
@nomedestino
* Só o nome perde o ".txt": uma pasta de trabalho com ".txt" no nome fica
* como está.
substitui $arquivoatraduzir ".txt" ""
substitui $arquivoatraduzir ".TXT" ""
seja $arquivodestino $dirtraduzidos
concatena $arquivodestino "/"
concatena $arquivodestino $arquivoatraduzir
concatena $arquivodestino "_"
concatena $arquivodestino $id
concatena $arquivodestino ".txt"

abre #2 $arqtemp
escreve "Iniciando a tradução"
remove $arquivodestino &
abre #3 $arquivodestino &
le #2 l
checa $acabouarquivo
enquanto $acabouarquivo = 0
  observa teclado k
  se k = 1 chama @monitorateclado
  se $abandonartraducao = "s" retorna
  soma $linhasenviadas 1
  seja t tamanho l
  copia z l t t
  se $servico <> "LOCAL" ansiparautf8 l
  se $servico <> "LOCAL" http l
  seja $tamlinhalocal tamanho l
  seja $tamlinhasaenviar tamanho $textoatraduzir
  seja $tamaposjuntar ($tamlinhalocal+$tamlinhasaenviar+3)
  se $tamaposjuntar <= 6815 chama @fimdelinha
  se $tamaposjuntar <= 6815 concatena $textoatraduzir l
  se $tamaposjuntar > 6815 chama @enviaestouro
  se $falhou = 1 desvia @falhaarquivo
  le #2 l
  checa $acabouarquivo
fim enquanto
fecha #2
se $textoatraduzir <> "" chama @traduzlote
se $falhou = 1 desvia @falhaarquivo
chama @esperalotes
se $falhou = 1 desvia @falhaarquivo
se $textoatraduzir <> "" bipa 1
fecha #3
retorna
@falhaarquivo
fecha #3
fecha #2
retorna

* O lote cheio vai primeiro; a linha que não coube vai sozinha, sem separador.
@enviaestouro
chama @traduzlote
se $falhou = 1 retorna
seja $textoatraduzir l
chama @traduzlote
se $falhou = 1 retorna
se $indicaprogresso = 1 chama @falaquantosporcento
seja $textoatraduzir ""
retorna

* Cada quebra de linha que volta é um fim de linha do arquivo traduzido. A
* quebra que abre o lote separa este lote do anterior, que já terminou a
* sua linha: não vira uma linha vazia.
@traduzlote
se $servico == "LOCAL" desvia @pedelote
chama @traduzconteudo
se $falhou = 0 chama @processaresultado
se $falhou = 1 retorna
@gravalote
seja $inicio ""
copia $inicio $resultado 1 3
seja t tamanho $resultado
se $inicio == "%0D" copia $resultado $resultado 4 t
substitui $resultado "%0D" $enter
escreve #3 $resultado
retorna

* O tradutor local traduz vários lotes de uma vez, cada um por inteiro e
* na ordem em que foram pedidos: enquanto um lote passa pelo segundo par de
* idiomas, o seguinte já passa pelo primeiro. Um lote só é esperado (e
* gravado) quando já há quatro a caminho, e no fim do arquivo.
@pedelote
traduz pede $io $id $textoatraduzir
soma $lotesacaminho 1
se $lotesacaminho < 4 retorna
@esperalote
chama @esperalocal
se $falhou = 1 retorna
subtrai $lotesacaminho 1
desvia @gravalote

@esperalotes
se $lotesacaminho = 0 retorna
chama @esperalote
se $falhou = 1 retorna
desvia @esperalotes

* Separador antes da linha: quebra de linha depois de fim de frase ou de
* linha vazia, espaço quando a linha continua a frase.
@fimdelinha
seja $separador $espaco
se z == "" seja $separador $novalinha
se ".:?!,;)]}" *=* z seja $separador $novalinha
concatena $textoatraduzir $separador
retorna

@monitorateclado
le mudo t &
se t = "#13"
  escreve "Tradução de arquivo em andamento"
  escreve
  * Calculado agora: com o indicador desligado o último valor falado é velho.
  seja $quantosporcento (($linhasenviadas*100)/$totaldelinhas)
  escreve $quantosporcento "%"
fim se
se t = " "
  seja $indicaprogresso (($indicaprogresso*-1)+1)
  se $indicaprogresso = 0 fala "Indicador de progresso desativado"
  se $indicaprogresso = 1 fala "Indicador de progresso ativado"
fim se
se t <> "#27" desvia @fimmonitor
@perguntasequerparar
escreve "Deseja parar a tradução?"
le mudo $abandonartraducao &
se $abandonartraducao = "s" chama @abandonar
se $abandonartraducao = "s" desvia @fimmonitor
se $abandonartraducao <> "n" desvia @perguntasequerparar
@fimmonitor
bipa 1
retorna

@abandonar
fecha #3
fecha #2
remove $arquivodestino
se $servico == "LOCAL" traduz cancela
seja $lotesacaminho 0
retorna

* Linha de 200 caracteres ou mais: corta no último sinal ou espaço até a
* posição 200; sem nenhum, corta na posição 200.
@quebralinha
seja p 200
@ajustaquebra
copia m l p p
se ".,?!:; " *=* m desvia @achoufimdalinha
subtrai p 1
se p > 0 desvia @ajustaquebra
seja p 200
@achoufimdalinha
copia m l 1 p
escreve #2 m
soma p 1
seja t tamanho l
copia l l p t
seja t tamanho l
se t >= 200 desvia @quebralinha
escreve #2 l
retorna

@falaquantosporcento
seja $quantosporcento (($linhasenviadas*100)/$totaldelinhas)
seja $diferenca ($quantosporcento-$falaporcento)
se $diferenca < 5 retorna
escreve $quantosporcento "%"
seja $falaporcento $quantosporcento
retorna

*---------------------------------------------------------------------------
* Pedido ao serviço de tradução. Sem conexão: um bipe e nova tentativa a
* cada 10 segundos, até o usuário desistir com escape.
*---------------------------------------------------------------------------
@traduzconteudo
seja $falhou 0
se $servico == "LOCAL" desvia @traduzlocal
seja $tentativas 0
internet inicia
seja $metodo "GET "
seja $host "translate.google.com"
seja $porta 443
seja $useragent "pelugo"
seja $versao_http " HTTP/1.1"
seja $recurso "/m"
seja $parametros "?sl="
concatena $parametros $io
concatena $parametros "&tl="
concatena $parametros $id
concatena $parametros "&q="
concatena $parametros $textoatraduzir
@conectaservico
conecta ssl #1 $host $porta &
checa $problemasaoconectar
se $problemasaoconectar = 0 desvia @enviapedido
bipa
se $tentativas = 0 escreve "Não foi possível conectar ao serviço de tradução. Nova tentativa em 10 segundos; tecle escape para desistir."
soma $tentativas 1
seja $espera 0
@aguardareconexao
espera ms 100
observa teclado k
seja t ""
se k = 1 le mudo t &
se t = "#27" desvia @desisteconexao
soma $espera 1
se $espera < 100 desvia @aguardareconexao
desvia @conectaservico
@desisteconexao
seja $falhou 1
escreve "Tradução cancelada."
retorna
@enviapedido
escreve #1 $metodo $recurso $parametros $versao_http
escreve #1 "Host: " $host
escreve #1 "User-Agent: " $useragent
escreve #1 "Connection: Keep-Alive"
escreve #1 "Accept: */*"
escreve #1 "Accept-Encoding: identity"
escreve #1 ""
retorna

* Lê a resposta até a linha com a marca; a tradução vai do fim da marca
* (e do ">" da etiqueta) até o próximo "<", por quantas linhas da página
* ela ocupar. Uma resposta que termina, ou que se cala, sem a marca não traz
* tradução. Toda quebra de linha da tradução (CR, LF, CR LF, <br> ou a
* própria marca %0D) volta como a marca %0D, que cada tarefa converte.
@processaresultado
* O tradutor local já deixou a tradução em $resultado.
se $servico == "LOCAL" retorna
chama @esperalinha
se $falhou = 1 retorna
enquanto não $linha *=* """result-container"""
  se c <> 0 desvia @semtraducao
  chama @esperalinha
  se $falhou = 1 desvia @fimprocessa
fim enquanto
seja p pos """result-container""" $linha
soma p 19
seja t tamanho $linha
copia $resultado $linha p t
chama @quebrasdapagina
@juntalinhas
se $resultado *=* "<" desvia @cortatraducao
chama @esperalinha
se $falhou = 1 retorna
* A página acabou sem fechar a etiqueta: vale o que veio.
se c <> 0 desvia @cortatraducao
concatena $resultado "%0D"
concatena $resultado $linha
chama @quebrasdapagina
desvia @juntalinhas
@cortatraducao
fecha #1
concatena $resultado "<"
seja p pos "<" $resultado
subtrai p 1
copia $resultado $resultado 1 p
utf8paraansi $resultado
substitui $resultado "&quot;" """"
substitui $resultado "&#39;" "'"
* O serviço escreve também &, < e > como entidades; &amp; por último, para
* que "&amp;lt;" dê "&lt;" e não "<".
substitui $resultado "&lt;" "<"
substitui $resultado "&gt;" ">"
substitui $resultado "&amp;" "&"
@fimprocessa
retorna
@semtraducao
fecha #1
seja $falhou 1
seja $resultado ""
escreve "O serviço de tradução não devolveu nenhuma tradução."
retorna

@quebrasdapagina
seja $crlf crlf
seja $cr chr "#13"
substitui $resultado $crlf "%0D"
substitui $resultado $cr "%0D"
substitui $resultado "<br>" "%0D"
substitui $resultado "<br/>" "%0D"
substitui $resultado "<br />" "%0D"
substitui $resultado "<BR>" "%0D"
retorna

* Uma linha da resposta em $linha, e em c 0 quando veio, 1 quando a conexão
* acabou ou o serviço ficou 30 segundos calado. A espera é feita aqui, em
* passos, e não dentro do LE: uma tecla é atendida na hora. Escape cancela o
* pedido (na tradução de arquivo as teclas são as de sempre, e parar a
* tradução cancela o pedido); $falhou fica 1.
@esperalinha
seja $inicioespera tempo
@aguardalinha
observa linha #1 d
se d = 1 desvia @lelinha
observa teclado k
se k = 1 chama @teclanaespera
se $falhou = 1 retorna
seja $esperou tempo
seja $esperou ($esperou-$inicioespera)
seja $linha ""
seja c 1
se $esperou >= 3000 retorna
espera ms 50
desvia @aguardalinha
@lelinha
le #1 $linha
checa c
retorna

@teclanaespera
se $numeroopcao = 2 desvia @teclanaesperaarquivo
seja t ""
le mudo t &
se t <> "#27" retorna
chama @encerrapedido
seja $falhou 1
escreve "Tradução cancelada."
retorna
@teclanaesperaarquivo
chama @monitorateclado
se $abandonartraducao <> "s" retorna
chama @encerrapedido
seja $falhou 1
retorna

@encerrapedido
se $servico == "LOCAL" traduz cancela
se $servico <> "LOCAL" fecha #1
retorna

*---------------------------------------------------------------------------
* O tradutor local (SERVICO=LOCAL). O par de idiomas é conferido depois dos
* menus, e os seus programas começam a carregar os dicionários já aí. O
* pedido espera em passos, como o do serviço, e as teclas valem como lá.
* As quebras de linha voltam como a marca %0D, que cada tarefa converte.
*---------------------------------------------------------------------------
@preparalocal
seja $falhou 0
traduz prepara $io $id $pacotes
checa c
se c = 0 retorna
seja $falhou 1
se c = 1 escreve "O tradutor local não traduz de " $textoio " para " $textoid "."
se c = 1 retorna
escreve "O tradutor local não traduz de " $textoio " para " $textoid " neste computador."
escreve "Instale os pacotes do Debian: " $pacotes
retorna

@traduzlocal
traduz pede $io $id $textoatraduzir
@esperalocal
traduz observa d 100
se d = 1 desvia @recebelocal
se d > 1 desvia @falhalocal
observa teclado k
se k = 1 chama @teclanaespera
se $falhou = 1 retorna
desvia @esperalocal
@recebelocal
traduz recebe $resultado
seja $crlf crlf
substitui $resultado $crlf "%0D"
retorna
@falhalocal
seja $falhou 1
seja $resultado ""
se d = 2 escreve "O tradutor local parou antes de terminar a tradução."
se d = 3 escreve "O tradutor local ficou 30 segundos sem responder."
retorna

*---------------------------------------------------------------------------
* Pasta de trabalho: ~/morventa-light ou, sem ela, os parâmetros do programa
* unidos por espaços (um caminho com espaços pode vir sem aspas). Sem os
* dois, como na primeira vez que o programa é aberto, ~/morventa-light é
* criada: quem instalou o programa não precisa preparar nada.
*---------------------------------------------------------------------------
@pegadirambiente
seja $dirambiente ""
existe b dir "~/morventa-light"
se b = 1 seja $dirambiente "~/morventa-light"
se b = 1 retorna
seja $args params
seja q palavra 1 $args
se q = 0 desvia @criadirambiente
repete i q
  seja m palavra (i+1) $args
  substitui m "%20" " "
  concatena $dirambiente m
  concatena $dirambiente " "
fim repete
seja $dirambiente trim $dirambiente
retorna

@criadirambiente
dir cria "~/morventa-light" &
existe b dir "~/morventa-light"
se b = 0 desvia @errodirambiente
seja $dirambiente "~/morventa-light"
seja $primeiravez 1
retorna

* A primeira vez: o que é o programa, onde ficou a sua pasta, como sair.
* A pasta de trabalho já é a corrente, e busca dá o seu caminho inteiro.
@apresenta
busca $pastacriada dir
escreve "Bem-vindo ao Morventa, um tradutor que fala."
escreve "Ele traduz frases, arquivos de texto e a área de transferência."
escreve "A sua pasta de trabalho foi criada em " $pastacriada
escreve "Nela ficam os arquivos traduzidos."
escreve "Para sair, tecle escape em qualquer menu."
retorna

@errodirambiente
escreve "erro."
escreve "É necessário definir um diretório de trabalho."
escreve "O diretório padrão ~/morventa-light não foi encontrado nem pôde ser criado."
escreve
escreve "Verifique a instalação do programa."
escreve "Tecle enter para fechar."
le
termina mudo
