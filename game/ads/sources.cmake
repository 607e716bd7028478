# list_append(GAME_SOURCES ...) for game/ads
