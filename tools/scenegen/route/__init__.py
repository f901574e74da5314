"""The route scenes, HolderBus (city) and HolderBusSnow (snow): five levels each, the bus, the driver on
foot, the HUD, the panels and cut-scenes, and the level controller wired to all of them."""
