/*
 * Holds the spoken lines in eight languages and turns game state into the key and file name of the
 * line to play. A level and shape lead to a piece key, and the hint's key is derived from that
 * same piece key, so the two cannot name different things. Separately, locale strings are cut down
 * to a language code and matched against kLanguages, which yields an index. That index and a key
 * together make the path of a recording. The tables are constant, so the functions keep no state
 * and can be called in any order.
 */
#include "voice_lines.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "level_table.h"

namespace content {
namespace {

// Columns: English, German, French, Spanish (Spain), Italian, Portuguese (Brazil), Dutch, Polish.
// Praise avoids forms that change with the child's gender ("bravo/brava", "zrobiłeś/zrobiłaś").
constexpr VoiceLine kLines[] = {
    // The pieces, by what they show and their colour.
    {"red_circle", {"the red circle", "der rote Kreis", "le cercle rouge", "el círculo rojo", "il cerchio rosso", "o círculo vermelho", "de rode cirkel", "czerwone koło"}},
    {"orange_circle", {"the orange circle", "der orange Kreis", "le cercle orange", "el círculo naranja", "il cerchio arancione", "o círculo laranja", "de oranje cirkel", "pomarańczowe koło"}},
    {"blue_square", {"the blue square", "das blaue Quadrat", "le carré bleu", "el cuadrado azul", "il quadrato blu", "o quadrado azul", "het blauwe vierkant", "niebieski kwadrat"}},
    {"yellow_triangle", {"the yellow triangle", "das gelbe Dreieck", "le triangle jaune", "el triángulo amarillo", "il triangolo giallo", "o triângulo amarelo", "de gele driehoek", "żółty trójkąt"}},
    {"orange_triangle", {"the orange triangle", "das orange Dreieck", "le triangle orange", "el triángulo naranja", "il triangolo arancione", "o triângulo laranja", "de oranje driehoek", "pomarańczowy trójkąt"}},
    {"blue_hexagon", {"the blue hexagon", "das blaue Sechseck", "l'hexagone bleu", "el hexágono azul", "l'esagono blu", "o hexágono azul", "de blauwe zeshoek", "niebieski sześciokąt"}},
    {"orange_fish", {"the orange fish", "der orange Fisch", "le poisson orange", "el pez naranja", "il pesce arancione", "o peixe laranja", "de oranje vis", "pomarańczowa rybka"}},
    {"blue_fish", {"the blue fish", "der blaue Fisch", "le poisson bleu", "el pez azul", "il pesce blu", "o peixe azul", "de blauwe vis", "niebieska rybka"}},
    {"red_boat", {"the red boat", "das rote Boot", "le bateau rouge", "el barco rojo", "la barca rossa", "o barco vermelho", "de rode boot", "czerwona łódka"}},
    {"blue_boat", {"the blue boat", "das blaue Boot", "le bateau bleu", "el barco azul", "la barca blu", "o barco azul", "de blauwe boot", "niebieska łódka"}},
    {"green_boat", {"the green boat", "das grüne Boot", "le bateau vert", "el barco verde", "la barca verde", "o barco verde", "de groene boot", "zielona łódka"}},
    {"yellow_star", {"the yellow star", "der gelbe Stern", "l'étoile jaune", "la estrella amarilla", "la stella gialla", "a estrela amarela", "de gele ster", "żółta gwiazdka"}},
    {"orange_star", {"the orange star", "der orange Stern", "l'étoile orange", "la estrella naranja", "la stella arancione", "a estrela laranja", "de oranje ster", "pomarańczowa gwiazdka"}},
    {"pink_heart", {"the pink heart", "das rosa Herz", "le cœur rose", "el corazón rosa", "il cuore rosa", "o coração rosa", "het roze hart", "różowe serce"}},
    {"red_heart", {"the red heart", "das rote Herz", "le cœur rouge", "el corazón rojo", "il cuore rosso", "o coração vermelho", "het rode hart", "czerwone serce"}},
    {"red_house", {"the red house", "das rote Haus", "la maison rouge", "la casa roja", "la casa rossa", "a casa vermelha", "het rode huis", "czerwony domek"}},
    {"blue_house", {"the blue house", "das blaue Haus", "la maison bleue", "la casa azul", "la casa blu", "a casa azul", "het blauwe huis", "niebieski domek"}},
    {"orange_cat", {"the orange cat", "die orange Katze", "le chat orange", "el gato naranja", "il gatto arancione", "o gato laranja", "de oranje kat", "pomarańczowy kot"}},
    {"green_apple", {"the green apple", "der grüne Apfel", "la pomme verte", "la manzana verde", "la mela verde", "a maçã verde", "de groene appel", "zielone jabłko"}},
    {"red_apple", {"the red apple", "der rote Apfel", "la pomme rouge", "la manzana roja", "la mela rossa", "a maçã vermelha", "de rode appel", "czerwone jabłko"}},
    {"yellow_sun", {"the yellow sun", "die gelbe Sonne", "le soleil jaune", "el sol amarillo", "il sole giallo", "o sol amarelo", "de gele zon", "żółte słońce"}},
    {"orange_sun", {"the orange sun", "die orange Sonne", "le soleil orange", "el sol naranja", "il sole arancione", "o sol laranja", "de oranje zon", "pomarańczowe słońce"}},
    {"green_tree", {"the green tree", "der grüne Baum", "l'arbre vert", "el árbol verde", "l'albero verde", "a árvore verde", "de groene boom", "zielone drzewo"}},
    {"red_mushroom", {"the red mushroom", "der rote Pilz", "le champignon rouge", "la seta roja", "il fungo rosso", "o cogumelo vermelho", "de rode paddenstoel", "czerwony grzybek"}},
    {"purple_mushroom", {"the purple mushroom", "der lila Pilz", "le champignon violet", "la seta morada", "il fungo viola", "o cogumelo roxo", "de paarse paddenstoel", "fioletowy grzybek"}},
    {"blue_butterfly", {"the blue butterfly", "der blaue Schmetterling", "le papillon bleu", "la mariposa azul", "la farfalla blu", "a borboleta azul", "de blauwe vlinder", "niebieski motyl"}},
    {"purple_butterfly", {"the purple butterfly", "der lila Schmetterling", "le papillon violet", "la mariposa morada", "la farfalla viola", "a borboleta roxa", "de paarse vlinder", "fioletowy motyl"}},
    {"orange_butterfly", {"the orange butterfly", "der orange Schmetterling", "le papillon orange", "la mariposa naranja", "la farfalla arancione", "a borboleta laranja", "de oranje vlinder", "pomarańczowy motyl"}},
    {"pink_flower", {"the pink flower", "die rosa Blume", "la fleur rose", "la flor rosa", "il fiore rosa", "a flor rosa", "de roze bloem", "różowy kwiatek"}},
    {"sky_moon", {"the light blue moon", "der hellblaue Mond", "la lune bleu clair", "la luna celeste", "la luna azzurra", "a lua azul-clara", "de lichtblauwe maan", "błękitny księżyc"}},
    {"yellow_moon", {"the yellow moon", "der gelbe Mond", "la lune jaune", "la luna amarilla", "la luna gialla", "a lua amarela", "de gele maan", "żółty księżyc"}},
    {"red_rocket", {"the red rocket", "die rote Rakete", "la fusée rouge", "el cohete rojo", "il razzo rosso", "o foguete vermelho", "de rode raket", "czerwona rakieta"}},
    {"green_rocket", {"the green rocket", "die grüne Rakete", "la fusée verte", "el cohete verde", "il razzo verde", "o foguete verde", "de groene raket", "zielona rakieta"}},
    {"red_car", {"the red car", "das rote Auto", "la voiture rouge", "el coche rojo", "la macchina rossa", "o carro vermelho", "de rode auto", "czerwony samochód"}},
    {"purple_car", {"the purple car", "das lila Auto", "la voiture violette", "el coche morado", "la macchina viola", "o carro roxo", "de paarse auto", "fioletowy samochód"}},
    {"blue_car", {"the blue car", "das blaue Auto", "la voiture bleue", "el coche azul", "la macchina blu", "o carro azul", "de blauwe auto", "niebieski samochód"}},
    {"purple_umbrella", {"the purple umbrella", "der lila Regenschirm", "le parapluie violet", "el paraguas morado", "l'ombrello viola", "o guarda-chuva roxo", "de paarse paraplu", "fioletowy parasol"}},
    {"red_umbrella", {"the red umbrella", "der rote Regenschirm", "le parapluie rouge", "el paraguas rojo", "l'ombrello rosso", "o guarda-chuva vermelho", "de rode paraplu", "czerwony parasol"}},
    {"blue_umbrella", {"the blue umbrella", "der blaue Regenschirm", "le parapluie bleu", "el paraguas azul", "l'ombrello blu", "o guarda-chuva azul", "de blauwe paraplu", "niebieski parasol"}},
    {"yellow_bell", {"the yellow bell", "die gelbe Glocke", "la cloche jaune", "la campana amarilla", "la campana gialla", "o sino amarelo", "de gele bel", "żółty dzwonek"}},
    {"orange_bell", {"the orange bell", "die orange Glocke", "la cloche orange", "la campana naranja", "la campana arancione", "o sino laranja", "de oranje bel", "pomarańczowy dzwonek"}},
    {"green_leaf", {"the green leaf", "das grüne Blatt", "la feuille verte", "la hoja verde", "la foglia verde", "a folha verde", "het groene blad", "zielony liść"}},
    {"orange_leaf", {"the orange leaf", "das orange Blatt", "la feuille orange", "la hoja naranja", "la foglia arancione", "a folha laranja", "het oranje blad", "pomarańczowy liść"}},
    {"blue_drop", {"the blue drop", "der blaue Tropfen", "la goutte bleue", "la gota azul", "la goccia blu", "a gota azul", "de blauwe druppel", "niebieska kropla"}},
    {"pink_icecream", {"the pink ice cream", "das rosa Eis", "la glace rose", "el helado rosa", "il gelato rosa", "o sorvete rosa", "het roze ijsje", "różowe lody"}},
    {"sky_cloud", {"the light blue cloud", "die hellblaue Wolke", "le nuage bleu clair", "la nube celeste", "la nuvola azzurra", "a nuvem azul-clara", "de lichtblauwe wolk", "błękitna chmurka"}},
    {"purple_gem", {"the purple gem", "der lila Edelstein", "le diamant violet", "el diamante morado", "il diamante viola", "o diamante roxo", "de paarse diamant", "fioletowy diament"}},
    {"purple_bolt", {"the purple lightning bolt", "der lila Blitz", "l'éclair violet", "el rayo morado", "il fulmine viola", "o raio roxo", "de paarse bliksem", "fioletowa błyskawica"}},
    {"purple_crown", {"the purple crown", "die lila Krone", "la couronne violette", "la corona morada", "la corona viola", "a coroa roxa", "de paarse kroon", "fioletowa korona"}},

    // The hint's question, by what the piece shows.
    {"where_circle", {"Where does the circle go?", "Wohin gehört der Kreis?", "Où va le cercle ?", "¿Dónde va el círculo?", "Dove va il cerchio?", "Onde fica o círculo?", "Waar hoort de cirkel?", "Gdzie pasuje koło?"}},
    {"where_square", {"Where does the square go?", "Wohin gehört das Quadrat?", "Où va le carré ?", "¿Dónde va el cuadrado?", "Dove va il quadrato?", "Onde fica o quadrado?", "Waar hoort het vierkant?", "Gdzie pasuje kwadrat?"}},
    {"where_triangle", {"Where does the triangle go?", "Wohin gehört das Dreieck?", "Où va le triangle ?", "¿Dónde va el triángulo?", "Dove va il triangolo?", "Onde fica o triângulo?", "Waar hoort de driehoek?", "Gdzie pasuje trójkąt?"}},
    {"where_hexagon", {"Where does the hexagon go?", "Wohin gehört das Sechseck?", "Où va l'hexagone ?", "¿Dónde va el hexágono?", "Dove va l'esagono?", "Onde fica o hexágono?", "Waar hoort de zeshoek?", "Gdzie pasuje sześciokąt?"}},
    {"where_fish", {"Where does the fish go?", "Wohin gehört der Fisch?", "Où va le poisson ?", "¿Dónde va el pez?", "Dove va il pesce?", "Onde fica o peixe?", "Waar hoort de vis?", "Gdzie pasuje rybka?"}},
    {"where_boat", {"Where does the boat go?", "Wohin gehört das Boot?", "Où va le bateau ?", "¿Dónde va el barco?", "Dove va la barca?", "Onde fica o barco?", "Waar hoort de boot?", "Gdzie pasuje łódka?"}},
    {"where_star", {"Where does the star go?", "Wohin gehört der Stern?", "Où va l'étoile ?", "¿Dónde va la estrella?", "Dove va la stella?", "Onde fica a estrela?", "Waar hoort de ster?", "Gdzie pasuje gwiazdka?"}},
    {"where_heart", {"Where does the heart go?", "Wohin gehört das Herz?", "Où va le cœur ?", "¿Dónde va el corazón?", "Dove va il cuore?", "Onde fica o coração?", "Waar hoort het hart?", "Gdzie pasuje serce?"}},
    {"where_house", {"Where does the house go?", "Wohin gehört das Haus?", "Où va la maison ?", "¿Dónde va la casa?", "Dove va la casa?", "Onde fica a casa?", "Waar hoort het huis?", "Gdzie pasuje domek?"}},
    {"where_cat", {"Where does the cat go?", "Wohin gehört die Katze?", "Où va le chat ?", "¿Dónde va el gato?", "Dove va il gatto?", "Onde fica o gato?", "Waar hoort de kat?", "Gdzie pasuje kot?"}},
    {"where_apple", {"Where does the apple go?", "Wohin gehört der Apfel?", "Où va la pomme ?", "¿Dónde va la manzana?", "Dove va la mela?", "Onde fica a maçã?", "Waar hoort de appel?", "Gdzie pasuje jabłko?"}},
    {"where_sun", {"Where does the sun go?", "Wohin gehört die Sonne?", "Où va le soleil ?", "¿Dónde va el sol?", "Dove va il sole?", "Onde fica o sol?", "Waar hoort de zon?", "Gdzie pasuje słońce?"}},
    {"where_tree", {"Where does the tree go?", "Wohin gehört der Baum?", "Où va l'arbre ?", "¿Dónde va el árbol?", "Dove va l'albero?", "Onde fica a árvore?", "Waar hoort de boom?", "Gdzie pasuje drzewo?"}},
    {"where_mushroom", {"Where does the mushroom go?", "Wohin gehört der Pilz?", "Où va le champignon ?", "¿Dónde va la seta?", "Dove va il fungo?", "Onde fica o cogumelo?", "Waar hoort de paddenstoel?", "Gdzie pasuje grzybek?"}},
    {"where_butterfly", {"Where does the butterfly go?", "Wohin gehört der Schmetterling?", "Où va le papillon ?", "¿Dónde va la mariposa?", "Dove va la farfalla?", "Onde fica a borboleta?", "Waar hoort de vlinder?", "Gdzie pasuje motyl?"}},
    {"where_flower", {"Where does the flower go?", "Wohin gehört die Blume?", "Où va la fleur ?", "¿Dónde va la flor?", "Dove va il fiore?", "Onde fica a flor?", "Waar hoort de bloem?", "Gdzie pasuje kwiatek?"}},
    {"where_moon", {"Where does the moon go?", "Wohin gehört der Mond?", "Où va la lune ?", "¿Dónde va la luna?", "Dove va la luna?", "Onde fica a lua?", "Waar hoort de maan?", "Gdzie pasuje księżyc?"}},
    {"where_rocket", {"Where does the rocket go?", "Wohin gehört die Rakete?", "Où va la fusée ?", "¿Dónde va el cohete?", "Dove va il razzo?", "Onde fica o foguete?", "Waar hoort de raket?", "Gdzie pasuje rakieta?"}},
    {"where_car", {"Where does the car go?", "Wohin gehört das Auto?", "Où va la voiture ?", "¿Dónde va el coche?", "Dove va la macchina?", "Onde fica o carro?", "Waar hoort de auto?", "Gdzie pasuje samochód?"}},
    {"where_umbrella", {"Where does the umbrella go?", "Wohin gehört der Regenschirm?", "Où va le parapluie ?", "¿Dónde va el paraguas?", "Dove va l'ombrello?", "Onde fica o guarda-chuva?", "Waar hoort de paraplu?", "Gdzie pasuje parasol?"}},
    {"where_bell", {"Where does the bell go?", "Wohin gehört die Glocke?", "Où va la cloche ?", "¿Dónde va la campana?", "Dove va la campana?", "Onde fica o sino?", "Waar hoort de bel?", "Gdzie pasuje dzwonek?"}},
    {"where_leaf", {"Where does the leaf go?", "Wohin gehört das Blatt?", "Où va la feuille ?", "¿Dónde va la hoja?", "Dove va la foglia?", "Onde fica a folha?", "Waar hoort het blad?", "Gdzie pasuje liść?"}},
    {"where_drop", {"Where does the drop go?", "Wohin gehört der Tropfen?", "Où va la goutte ?", "¿Dónde va la gota?", "Dove va la goccia?", "Onde fica a gota?", "Waar hoort de druppel?", "Gdzie pasuje kropla?"}},
    {"where_icecream", {"Where does the ice cream go?", "Wohin gehört das Eis?", "Où va la glace ?", "¿Dónde va el helado?", "Dove va il gelato?", "Onde fica o sorvete?", "Waar hoort het ijsje?", "Gdzie pasują lody?"}},
    {"where_cloud", {"Where does the cloud go?", "Wohin gehört die Wolke?", "Où va le nuage ?", "¿Dónde va la nube?", "Dove va la nuvola?", "Onde fica a nuvem?", "Waar hoort de wolk?", "Gdzie pasuje chmurka?"}},
    {"where_gem", {"Where does the gem go?", "Wohin gehört der Edelstein?", "Où va le diamant ?", "¿Dónde va el diamante?", "Dove va il diamante?", "Onde fica o diamante?", "Waar hoort de diamant?", "Gdzie pasuje diament?"}},
    {"where_bolt", {"Where does the lightning bolt go?", "Wohin gehört der Blitz?", "Où va l'éclair ?", "¿Dónde va el rayo?", "Dove va il fulmine?", "Onde fica o raio?", "Waar hoort de bliksem?", "Gdzie pasuje błyskawica?"}},
    {"where_crown", {"Where does the crown go?", "Wohin gehört die Krone?", "Où va la couronne ?", "¿Dónde va la corona?", "Dove va la corona?", "Onde fica a coroa?", "Waar hoort de kroon?", "Gdzie pasuje korona?"}},

    // Praise, said in turn after a snap.
    {"praise1", {"Yes!", "Ja!", "Oui !", "¡Sí!", "Sì!", "Isso!", "Ja!", "Tak!"}},
    {"praise2", {"Well done!", "Gut gemacht!", "Bravo !", "¡Muy bien!", "Molto bene!", "Muito bem!", "Goed zo!", "Brawo!"}},
    {"praise3", {"You found it!", "Du hast es gefunden!", "C'est ça !", "¡Lo has encontrado!", "Giusto!", "Isso mesmo!", "Gevonden!", "Świetnie!"}},
    {"praise4", {"Great!", "Super!", "Super !", "¡Genial!", "Fantastico!", "Que legal!", "Super!", "Super!"}},
    {"finished", {"You did it!", "Geschafft!", "Tu as réussi !", "¡Lo has conseguido!", "Ce l'hai fatta!", "Você conseguiu!", "Het is je gelukt!", "Udało się!"}},
    {"how_to_play", {"Put each shape on its shadow.", "Leg jede Form auf ihren Schatten.", "Pose chaque forme sur son ombre.", "Pon cada forma sobre su sombra.", "Metti ogni forma sulla sua ombra.", "Coloque cada forma na sua sombra.", "Leg elke vorm op zijn schaduw.", "Dopasuj kształty do cieni."}},
    {"pick_picture", {"Pick a picture.", "Such dir ein Bild aus.", "Choisis une image.", "Elige un dibujo.", "Scegli un disegno.", "Escolha uma figura.", "Kies een plaatje.", "Wybierz obrazek."}},
    {"lets_play", {"Let's play!", "Komm, wir spielen!", "On joue !", "¡Vamos a jugar!", "Giochiamo!", "Vamos brincar!", "Kom, we gaan spelen!", "Pobawmy się!"}},
};

// What each level's shapes show, shape K at [K - 1]; the asset generator checks its drawings
// against these when it builds the pack.
constexpr std::array<std::array<std::string_view, kMaxPieces>, kLevelCount> kLevelPieceKeys{{
    {"red_circle", "blue_square", "yellow_triangle"},
    {"orange_fish", "red_boat", "yellow_star", "pink_heart"},
    {"red_house", "orange_cat", "green_apple", "yellow_sun"},
    {"green_tree", "red_mushroom", "blue_butterfly", "pink_flower"},
    {"orange_sun", "yellow_star", "sky_moon", "red_rocket"},
    {"blue_house", "red_car", "green_tree", "purple_umbrella", "yellow_bell", "orange_cat"},
    {"green_leaf", "blue_drop", "pink_flower", "purple_butterfly", "yellow_sun"},
    {"red_umbrella", "blue_boat", "orange_star", "pink_icecream"},
    {"yellow_moon", "orange_star", "pink_heart", "sky_cloud", "red_car", "green_rocket"},
    {"green_tree", "blue_hexagon", "yellow_star", "orange_bell", "purple_gem"},
    {"pink_icecream", "red_heart", "yellow_star", "orange_circle", "sky_cloud"},
    {"orange_butterfly", "green_leaf", "pink_flower", "blue_fish"},
    {"yellow_sun", "orange_triangle", "purple_bolt", "blue_drop"},
    {"green_tree", "sky_cloud", "orange_star", "red_house", "purple_car"},
    {"orange_leaf", "red_apple", "blue_umbrella", "purple_mushroom"},
    {"blue_drop", "red_heart", "yellow_star", "purple_crown"},
    {"red_rocket", "blue_car", "orange_cat", "green_boat"},
}};

}  // namespace

// Views the whole table in the order it is written. The array's size comes from its rows, so a new
// line shows up here without a count to update. The view stays valid for the whole run, as the
// table has static storage.
std::span<const VoiceLine> voiceLines() { return kLines; }

// Looks a key up by walking the table from the top. The match is exact, including case, and if a
// key were entered twice the upper row would win. The pointer leads into the constant table, so
// the caller must not free it and may keep it as long as it likes.
const VoiceLine* findVoiceLine(std::string_view key) {
    // The loop variable must stay a reference: its address is returned, and the address of a copy
    // would dangle once the loop ends.
    for (const VoiceLine& line : kLines)
        if (line.key == key) return &line;
    // An unknown key ends here, so a caller that builds its key from parts has to check for
    // nullptr before reading the words.
    return nullptr;
}

// Finds the position of a language code in kLanguages. The comparison is exact, so "DE" or "de_DE"
// does not match "de"; languageOfLocale() does that trimming first. The result is optional because
// 0 is a real index, that of English: test whether there is a value, not whether the value is
// non-zero.
std::optional<int> languageIndex(std::string_view code) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (kLanguages[size_t(i)].code == code) return i;
    return std::nullopt;
}

// Reduces a system locale name to its bare language and looks that up. Region, encoding and
// modifier are dropped, so "de_AT" and "de_DE" both come out as "de" and share one set of
// recordings. A language that is not in kLanguages gives an empty result, which lets
// preferredLanguage() go on to the next name.
std::optional<int> languageOfLocale(std::string_view locale) {
    // "de_DE.UTF-8@euro", "pt-BR": the language is the letters before the first separator.
    const size_t end = locale.find_first_of("_-.@");
    // Without a separator, end is npos and substr takes the whole name, so a plain "de" passes
    // through unchanged. The copy into a string is needed because the next step changes the
    // letters in place.
    std::string code(locale.substr(0, end));
    // Lower-casing makes "DE_de" match "de", which also means the codes in kLanguages must be
    // written in lower case. The lambda takes unsigned char because std::tolower is undefined for
    // negative values, which a plain char can hold for bytes outside ASCII.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return languageIndex(code);
}

// Picks the language to start with from a list of locale settings in order of priority. Earlier
// strings beat later ones, and within a string the names further left win. For "xx:de_AT:fr", "xx"
// is not known and is passed over, "de_AT" becomes "de", and the German index is returned without
// looking at "fr". The result can be used as an index into kLanguages whatever the input was.
int preferredLanguage(std::span<const std::string> candidates) {
    for (const std::string& value : candidates) {
        // A view into the candidate string, shortened from the front as names are used up. An
        // empty candidate skips the inner loop and the search moves on to the next one.
        std::string_view rest = value;
        // LANGUAGE is a colon list; the others hold one name, which splits to itself.
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            const std::string_view one = rest.substr(0, colon);
            // The test asks whether an index was found, not whether it is non-zero. A match on
            // English, index 0, therefore ends the search like any other and does not fall through
            // to a later language.
            if (const auto found = languageOfLocale(one)) return *found;
            // With no colon left, the rest becomes empty and the loop ends; npos needs its own
            // branch, since npos + 1 wraps to 0 and would start the same name again. Otherwise at
            // least the colon is removed, so each pass gets shorter. After a trailing colon, as in
            // "de:", substr starts at the very end and gives an empty view, which is allowed.
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    // Reached when the list is empty or no name in it is known. English is the fallback, and the
    // caller cannot tell this from a real match on English.
    return 0;
}

// Names what a shape in a level shows, as a key into the lines above. Both numbers are 1-based, so
// level 9, shape 6 reads row 8, column 5 and gives "green_rocket". The shape is its number K, not
// its rank in the panel. The returned view points at a string literal and stays valid for the
// whole run.
std::string_view pieceVoiceKey(int level, int shape) {
    assert(level >= 1 && level <= kLevelCount && "no such level");
    // The limit is the level's own piece count, not kMaxPieces, because the unused places at the
    // end of a row hold empty keys. The content:: prefix is needed, as the parameter named level
    // hides the function. The level is checked first since this line already looks it up. A row
    // must have as many keys as its level has pieces.
    assert(shape >= 1 && shape <= content::level(level).pieceCount && "no such shape");
    return kLevelPieceKeys[size_t(level - 1)][size_t(shape - 1)];
}

// Builds the key of the question asked as a hint. It leaves the colour out, so "red_boat",
// "blue_boat" and "green_boat" share the one line "where_boat". A new kind of piece therefore
// needs its own "where_" row in the table, while a new colour of a known kind does not. The limits
// on level and shape are those of pieceVoiceKey().
std::string hintVoiceKey(int level, int shape) {
    const std::string_view piece = pieceVoiceKey(level, shape);
    // Cuts after the first underscore: in "pink_icecream" it is at 4, so the rest from 5 is
    // "icecream" and the key "where_icecream". Piece keys must therefore keep the colour to one
    // word, as "sky" does for light blue. A key without an underscore would be used whole, because
    // npos + 1 is 0.
    return "where_" + std::string(piece.substr(piece.find('_') + 1));
}

// Cycles through the praise lines, counting turns from 0 while the keys count from 1. With a count
// of 4, turn 0 gives "praise1", turn 3 "praise4" and turn 4 "praise1" again. The turn must not be
// negative, since % keeps the sign and the key would fall outside the table. Raising kPraiseCount
// calls for a matching "praiseN" row.
std::string praiseVoiceKey(int turn) { return "praise" + std::to_string(turn % kPraiseCount + 1); }

// Composes the relative path of a recording, one folder per language: the German index with
// "praise1" gives "voice/de/praise1.mp3". The key goes in as it stands and is not looked up in the
// table, so a misspelt one shows up when the file is opened, not here.
std::string voiceFile(int language, std::string_view key) {
    assert(language >= 0 && language < kLanguageCount && "no such language");
    // Code and key are turned into strings because a string_view cannot be joined to text with +
    // here.
    return "voice/" + std::string(kLanguages[size_t(language)].code) + "/" + std::string(key) + ".mp3";
}

}  // namespace content
