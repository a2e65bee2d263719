// The built-in riddles, one per line: the question, two blanks, the answer.
// Tongue twisters have no answer; knock-knock jokes put their pun after the gap.
#include "content/riddles.h"

#include <iterator>

namespace kartavel {
namespace {

// clang-format off
constexpr const char *kRiddles[] = {
    // Maps, globes and compasses
    "What has a key and a legend but no lock and no hero?  A map!",
    "I have lines but I'm not a poem, and a scale but I'm not a fish. What am I?  A map!",
    "I'm round, I turn, and I hold every country, yet I fit on your desk. What am I?  A globe!",
    "What has a spine and hundreds of maps but not a single bone?  An atlas!",
    "What did the globe say to the map?  You're looking a little flat today!",
    "Why did the atlas get the top mark in class?  It had the whole world covered!",
    "Why was the map so famous?  It had a legend!",
    "What does a globe do to relax after school?  It goes for a spin!",
    "Why did the traveller keep her map in the fridge?  She wanted to find the coolest places!",
    "Why was the map so good at giving advice?  It could always see the big picture!",
    "Why was the map's scale so proud?  It could fit a whole kilometre into one centimetre!",
    "Why did the student bring a map to maths class?  She heard she had to find X!",
    "What can go all the way around the world without moving an inch?  The equator!",
    "What flower never grows in a garden but always helps you find your way?  A compass rose!",
    "I always know which way is north, yet I have never been there. What am I?  A compass!",
    "What's the best way to carry a whole city in your pocket?  Fold up a map of it!",
    "Why do hikers love contour lines?  They show you the ups and downs before you start!",
    "Why is the equator so good at sharing?  It splits the world into two equal halves!",
    "What did the North Pole say to the South Pole?  We're poles apart, but we turn together!",
    "Why was the border so polite?  It always said 'Excuse me' when someone crossed it!",
    "Why did the student sit on top of the globe?  She wanted to be on top of the world!",
    "What do you need to travel the world without leaving your chair?  A good book and an atlas!",
    "I draw the world but never hang in a gallery, and my pictures show the way. Who am I?  A mapmaker, also called a cartographer!",
    "What kind of fish is good at geography?  A globefish!",
    "Why did the clock go back to school?  It wanted to learn about time zones!",

    // What am I? Land and water
    "I am land with water all around me, but I'm not a boat. What am I?  An island!",
    "I'm almost an island, but one side still holds hands with the mainland. What am I?  A peninsula!",
    "I'm a narrow strip of land that joins two bigger pieces of land. What am I?  An isthmus!",
    "I'm a part of the sea that reaches into the land, where boats rest from the waves. What am I?  A bay!",
    "I'm where a river ends, fanning out into little streams before the sea. What am I?  A delta!",
    "I'm a mountain with a temper, and when I'm angry I blow my top. What am I?  A volcano!",
    "I'm a river of ice that moves so slowly you can't see me go. What am I?  A glacier!",
    "I'm dry most of the year, and cactuses and camels call me home. What am I?  A desert!",
    "I'm a sea of grass where herds of bison once roamed. What am I?  A prairie!",
    "I run from the North Pole to the South Pole through Greenwich in London. What am I?  The prime meridian!",
    "I'm the imaginary line where each new day begins on the map. What am I?  The International Date Line!",
    "I'm a line that joins places of the same height, and the closer I sit to my neighbours, the steeper the hill. What am I?  A contour line!",
    "I have a crown of snow, a coat of trees and my feet in the valley. What am I?  A mountain!",
    "I'm a deep, narrow valley that a river carved over millions of years. What am I?  A canyon!",
    "I'm a green spot in the desert where water comes up from under the sand. What am I?  An oasis!",
    "I'm a hill of sand that the wind keeps moving. What am I?  A dune!",
    "I'm a group of islands scattered across the sea like stepping stones. What am I?  An archipelago!",
    "I'm a forest so wet and warm that it rains almost every day. What am I?  A rainforest!",
    "I'm the cold, treeless land near the Arctic where the ground stays frozen. What am I?  The tundra!",
    "I'm a flat, high land that stands above the country around me like a table. What am I?  A plateau!",

    // Countries, continents and famous places
    "Which four continents start and end with the letter A?  Africa, Antarctica, Asia and Australia!",
    "Which letter ends the name of every continent except Europe?  The letter A!",
    "Which continent is the coldest, windiest and driest of all?  Antarctica!",
    "Which is the only country that is also a whole continent?  Australia!",
    "What is the capital of Australia, even though many people guess Sydney?  Canberra!",
    "Which country looks like a boot kicking a ball on the map?  Italy!",
    "Which US state looks like a mitten on the map?  Michigan!",
    "Which big city stands on two continents at once?  Istanbul!",
    "Which mountains stand between Europe and Asia but never need a passport?  The Ural Mountains!",
    "Which canal lets ships sail between the Atlantic and the Pacific without going around South America?  The Panama Canal!",
    "Which country shares its name with a famous straw hat, even though the hat comes from Ecuador?  Panama!",
    "Which African country tells you it's time to leave when you split its name in two?  Togo!",
    "Which European country has a way hidden in its name?  Norway!",
    "Which island country hides a car in its name?  Madagascar!",
    "Which country in Asia has a frying pan in its name?  Japan!",
    "Which US state says hi right in the middle of its name?  Ohio!",
    "Which two countries in Europe both have a den in their names?  Denmark and Sweden!",
    "Which two countries have a gal in their names?  Portugal and Senegal!",
    "Which country turns into something you did in a race when you take away its first letter?  Iran!",
    "Which river flows north through Egypt to the Mediterranean Sea?  The Nile!",
    "Which mountains run all the way down the west side of South America?  The Andes!",
    "Which ocean is the smallest and shallowest of the five?  The Arctic Ocean!",
    "Which ocean sounds like it would never start an argument?  The Pacific, because pacific means peaceful!",
    "What has fifty stars but never shines at night?  The flag of the United States!",
    "Which flag has a red maple leaf in the middle?  The flag of Canada!",
    "Which flag shows a red circle on a white background, like the rising sun?  The flag of Japan!",
    "What is the only direction you can go when you stand at the South Pole?  North!",
    "Why do penguins and polar bears never meet in the wild?  Penguins live in the Southern Hemisphere and polar bears in the Arctic!",
    "A plane leaves at noon and flies for three hours into a time zone one hour behind. What time is it there when it lands?  Two o'clock in the afternoon!",
    "On a map where 1 centimetre stands for 1 kilometre, how long is the line for a 10 kilometre walk?  10 centimetres!",
    "Which city has a famous tower that was built for a world's fair in 1889?  Paris, with the Eiffel Tower!",
    "What is the highest mountain on Earth above sea level?  Mount Everest!",
    "Which desert is the biggest hot desert in the world?  The Sahara!",
    "Which river carries more water than any other river in the world?  The Amazon!",
    "Which continent has the most countries?  Africa!",
    "Which is the largest country in the world by area?  Russia!",

    // Nature, weather and sky
    "How does a raindrop get back up to the sky?  It takes the water cycle!",
    "Why was the river so tired?  It had been running all day and all night!",
    "What did the mountain say to the valley?  Don't feel low, I'm always here for you!",
    "Why did the lighthouse keep smiling?  It was always beaming!",
    "What always sets in the west but never sets the table?  The Sun!",
    "What goes around the Earth every month without ever buying a ticket?  The Moon!",
    "What kind of stars never shine at night?  Sea stars, because they live in the ocean!",
    "How do bees find the quickest way home?  They make a beeline!",
    "What bird can find its way home from far away without a map?  A homing pigeon!",
    "Which travellers cross borders every year without a passport?  Migrating birds!",
    "Why are camels so good on long desert trips?  They carry their own lunch box on their back!",
    "What animal never needs a hotel because it brings its house on every trip?  A snail!",
    "Why did the kangaroo pack so little for the trip?  It already had a built-in pocket!",
    "Why did the elephant bring a trunk on holiday?  It never goes anywhere without one!",
    "What kind of cap does a tall mountain wear in winter?  A snow cap!",
    "What did the thunder say to the lightning?  You go first, I'll be right behind you!",
    "What has no feet but floats around the world every day, and sometimes cries?  A cloud!",
    "What do you call a big spinning storm over the ocean with a calm eye in the middle?  A hurricane!",

    // Trips and travel
    "Why did the backpack love field trips?  It always got carried away!",
    "Why did the passport look so happy?  It finally got its first stamp!",
    "What travels far, carries a picture, and is happiest when it lands in your letterbox?  A postcard!",
    "What has wings and flies around the world but never flaps them?  An aeroplane!",
    "What is yellow, has lots of wheels and a stop sign for an arm?  A school bus!",
    "What has two wheels and a bell but no engine, yet can take you across town?  A bicycle!",
    "Why are train tracks such good friends?  They always run side by side!",
    "Why did the bridge never get upset?  It always got over things!",
    "What ship carries everyone you love but never sails?  A friendship!",
    "Why could the explorer never find her socks?  She hadn't discovered them yet!",
    "What did the explorer say when he found the start of the river?  So this is where it all began!",
    "What can you catch every morning but never throw?  The school bus!",

    // School, numbers and kindness
    "Why did the eraser love maths class?  It was great at taking things away!",
    "Why did the glue stick get a best-friend award?  It always stuck by everyone!",
    "What has pages, a spine and lots of stories but never goes to the doctor?  A book!",
    "Why is a calculator such a good friend?  You can always count on it!",
    "Why was the number six so proud?  It's the first perfect number!",
    "What grows bigger every time you share it?  Kindness!",
    "What do you get back every time you give one away?  A smile!",
    "Why did the pencil stay calm during the test?  It knew how to get straight to the point!",
    "Why did the triangle win the argument?  It had a very good angle!",

    // Knock-knock jokes
    "Knock, knock! Who's there? Atlas. Atlas who?  Atlas I found your house, I've been lost all day!",
    "Knock, knock! Who's there? Andes. Andes who?  Andes is why you should always carry a compass!",
    "Knock, knock! Who's there? Denmark. Denmark who?  Denmark the spot on the map with a big X!",
    "Knock, knock! Who's there? Sweden. Sweden who?  Sweden the lemonade, it's far too sour!",
    "Knock, knock! Who's there? Hungary. Hungary who?  Hungary enough to eat a whole pizza!",
    "Knock, knock! Who's there? Oslo. Oslo who?  Oslo down, no running in the hallway!",
    "Knock, knock! Who's there? Tokyo. Tokyo who?  Tokyo long enough to answer the door!",
    "Knock, knock! Who's there? Oregon. Oregon who?  Oregon-ize your desk before the bell rings!",
    "Knock, knock! Who's there? Venice. Venice who?  Venice lunch? I'm starving!",
    "Knock, knock! Who's there? Ural. Ural who?  Ural-ways welcome at my house!",
    "Knock, knock! Who's there? Ireland. Ireland who?  Ireland you my pencil if you need one!",
    "Knock, knock! Who's there? India. India who?  India middle of the map, that's where we are!",
    "Knock, knock! Who's there? Seoul. Seoul who?  Seoul nice to see you again!",
    "Knock, knock! Who's there? Rome. Rome who?  Rome-ing around the world, and I stopped by to say hello!",
    "Knock, knock! Who's there? Malta. Malta who?  Malta-plication tables are on today's quiz!",
    "Knock, knock! Who's there? Jamaica. Jamaica who?  Jamaica map of the whole school? It's amazing!",
    "Knock, knock! Who's there? Tunis. Tunis who?  Tunis company, three's a crowd!",
    "Knock, knock! Who's there? Nile. Nile who?  Nile be back when you've finished your homework!",
    "Knock, knock! Who's there? Sahara. Sahara who?  Sahara you doing today? I came a long way to ask!",
    "Knock, knock! Who's there? Everest. Everest who?  Everest after a long climb? You should try it!",
    "Knock, knock! Who's there? Oman. Oman who?  Oman, I left my map at home again!",
    "Knock, knock! Who's there? Amazon. Amazon who?  Amazon the right street? This map is upside down!",

    // Tongue twisters
    "Tongue Twister: Mapmakers make many maps of misty mountains.",
    "Tongue Twister: Six slippery seals slide south on silver sea ice.",
    "Tongue Twister: Greta's great green globe glows in the gloom.",
    "Tongue Twister: Brave Brazilian bakers bake big brown buns.",
    "Tongue Twister: Ten tiny turtles trek through tall Texas tumbleweeds.",
    "Tongue Twister: Clever Clara climbs crumbly cliffs in Crete.",
    "Tongue Twister: Sam's small ship sails swiftly past the shallow shore.",
    "Tongue Twister: Which wise whale went west while wild winter winds whistled?",
    "Tongue Twister: Dozens of dusty donkeys dozed in the dry desert.",
    "Tongue Twister: Pack plenty of purple paper for Paula's polar project.",
    "Tongue Twister: Lucky Luke loves long lazy lakes in Lapland.",
    "Tongue Twister: Three thin thinkers thought through thirty thick atlases.",
    "Tongue Twister: Bright blue boats bob by Bermuda's beaches.",
    "Tongue Twister: Wendy went walking where wild Welsh waterfalls whoosh.",
    "Tongue Twister: Grumpy grey geese graze on Greenland's green grass.",
    "Tongue Twister: A proper copper compass points perfectly to the pole.",
};
// clang-format on

static_assert(std::size(kRiddles) == kRiddleCount);

} // namespace

// Returns one list of riddle texts that is built on the first call and kept for the rest of the
// run, so every call gives the same object and a reference that stays valid. RandomRiddle hands
// this list to Draw, which picks an index from 0 to size minus one. The static_assert above ties
// the table's length to kRiddleCount, so the list always holds exactly that many entries.
const QStringList &BuiltInRiddles()
{
    // The lambda runs only once, when the first caller reaches this line. The language initialises
    // a function-local static once, even when several threads make the first call together, and
    // later calls skip the lambda entirely.
    static const QStringList list = [] {
        // Built in a local list and handed back whole, so the static is only set from a finished
        // list.
        QStringList l;
        // Space for kRiddleCount entries is set aside up front. Because the static_assert proves
        // this equals the table's length, the appends below fit without growing the list again.
        l.reserve(kRiddleCount);
        // The range-for walks the array in declaration order, so entry i of the list is the i-th
        // string of kRiddles and the list keeps table order. Each string is decoded from UTF-8
        // into a QString, and nothing is skipped or merged, so a knock-knock joke or tongue
        // twister stays one entry.
        for (const char *text : kRiddles)
            l.append(QString::fromUtf8(text));
        // The lambda's result initialises the static list.
        return l;
    }();
    // Handed out by const reference, so no caller can change the shared list.
    return list;
}

} // namespace kartavel
